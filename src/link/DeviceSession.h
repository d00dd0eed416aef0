#pragma once

// What one model's device thread, event decoders and page share, under one lock.

#include "link/LinkState.h"
#include "link/events/EventEffects.h"
#include "link/protocol/ChangeDetection.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"
#include "model/RecordBasics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace velqor {

struct SessionState {
    explicit SessionState(const ModelDescriptor& model);

    ProfileList profiles;
    std::size_t currentIndex = 0; // the current record: profiles[currentIndex]
    ProfileRecord lastWritten;    // the profile as last written to the mouse
    ApplyFlags apply;             // fullWrite, appliedOnce
    ChangeFlags changeFlags;
    std::int32_t applyStep = 0; // steps done in the running whole apply
    std::array<std::int32_t, kButtonCount> firstMacroPage{};
    LinkState links;
    BatteryState battery;

    // Null while the list is empty or the index is out of range.
    ProfileRecord* Current();
    const ProfileRecord* Current() const;
};

// Copies the OLED pixels of `from` into `to` when both have an OLED area.
void CopyOledPixels(ProfileRecord& to, const ProfileRecord& from);

class DeviceSession {
public:
    // Writes "pro.data" from the state; called with the lock held.
    using SaveFunction = std::function<void(const SessionState&)>;

    explicit DeviceSession(const ModelDescriptor& model, SaveFunction save = nullptr);
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    const ModelDescriptor& Model() const { return model_; }
    void SetSaveFunction(SaveFunction save);

    // The state while the lock is held.
    class Locked {
    public:
        SessionState* operator->() const { return &session_->state_; }
        SessionState& operator*() const { return session_->state_; }

        // Writes "pro.data".
        void Save() const;
        // lastWritten := the current record, its OLED pixels excepted.
        void RetakeLastWritten() const;
        // lastWritten := the record that was sent, its OLED pixels excepted.
        void RetakeLastWritten(const ProfileRecord& sent) const;

    private:
        friend class DeviceSession;
        explicit Locked(DeviceSession* session)
            : session_(session)
            , lock_(session->mutex_) {}

        DeviceSession* session_;
        std::unique_lock<std::mutex> lock_;
    };

    Locked Lock() { return Locked(this); }
    LinkState Links();

private:
    const ModelDescriptor& model_;
    std::mutex mutex_;
    SessionState state_;
    SaveFunction save_;
};

} // namespace velqor
