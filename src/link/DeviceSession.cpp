#include "link/DeviceSession.h"

#include "link/events/OledFields.h"

#include <algorithm>
#include <type_traits>

namespace velqor {

SessionState::SessionState(const ModelDescriptor& model)
    : lastWritten(model) {
    std::ranges::copy(model.firstMacroPage, firstMacroPage.begin());
}

ProfileRecord* SessionState::Current() {
    return currentIndex < profiles.size() ? profiles[currentIndex].get() : nullptr;
}

const ProfileRecord* SessionState::Current() const {
    return currentIndex < profiles.size() ? profiles[currentIndex].get() : nullptr;
}

void CopyOledPixels(ProfileRecord& to, const ProfileRecord& from) {
    if (to.Layout() != from.Layout()) {
        return;
    }
    WithOledProfile(to, [&](auto& target) {
        using P = std::remove_reference_t<decltype(target)>;
        std::ranges::copy(from.As<P>()->oledPixels, target.oledPixels);
    });
}

DeviceSession::DeviceSession(const ModelDescriptor& model, SaveFunction save)
    : model_(model)
    , state_(model)
    , save_(std::move(save)) {}

void DeviceSession::SetSaveFunction(SaveFunction save) {
    std::lock_guard lock(mutex_);
    save_ = std::move(save);
}

LinkState DeviceSession::Links() {
    std::lock_guard lock(mutex_);
    return state_.links;
}

void DeviceSession::Locked::Save() const {
    if (session_->save_) {
        session_->save_(session_->state_);
    }
}

void DeviceSession::Locked::RetakeLastWritten() const {
    if (const ProfileRecord* current = session_->state_.Current()) {
        RetakeLastWritten(*current);
    }
}

void DeviceSession::Locked::RetakeLastWritten(const ProfileRecord& sent) const {
    session_->state_.lastWritten.CopyExceptOledArea(sent);
}

} // namespace velqor
