#include "link/DeviceSession.h"

#include "model/ProfileRecords.h"

#include <algorithm>

namespace velqor {

namespace {

template <class P>
bool CopyOledPixelsAs(ProfileRecord& to, const ProfileRecord& from) {
    P* target = to.As<P>();
    const P* source = from.As<P>();
    if (target == nullptr || source == nullptr) {
        return false;
    }
    std::ranges::copy(source->oledPixels, target->oledPixels);
    return true;
}

} // namespace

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
    if (!CopyOledPixelsAs<OledProfile>(to, from)) {
        CopyOledPixelsAs<XyProfile>(to, from);
    }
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
    SessionState& state = session_->state_;
    if (const ProfileRecord* current = state.Current()) {
        state.lastWritten.CopyExceptOledArea(*current);
    }
}

} // namespace velqor
