/*
 * Delivers device changes to a list of callbacks that may subscribe or unsubscribe at any time,
 * even from inside a callback. Publish holds dispatchMutex_ for the whole round but listMutex_
 * only while it looks at the list. A subscription shares ownership of its hub, so it can still
 * unsubscribe after the hub's other owners are gone.
 */
#include "platform/hid/DeviceChanges.h"

#include <algorithm>
#include <utility>

namespace velqor::hid {

DeviceChangeSubscription::DeviceChangeSubscription(std::shared_ptr<DeviceChangeHub> hub,
                                                   std::uint64_t id)
    : hub_(std::move(hub))
    , id_(id) {}

DeviceChangeSubscription::DeviceChangeSubscription(DeviceChangeSubscription&& other) noexcept
    : hub_(std::move(other.hub_))
    , id_(std::exchange(other.id_, 0)) {}

DeviceChangeSubscription&
DeviceChangeSubscription::operator=(DeviceChangeSubscription&& other) noexcept {
    if (this != &other) {
        reset();
        hub_ = std::move(other.hub_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

DeviceChangeSubscription::~DeviceChangeSubscription() {
    reset();
}

void DeviceChangeSubscription::reset() {
    // hub_ is emptied first, so a second reset does nothing, while the local reference keeps the
    // hub alive through Unsubscribe.
    if (auto hub = std::exchange(hub_, nullptr)) {
        hub->Unsubscribe(std::exchange(id_, 0));
    }
}

DeviceChangeSubscription DeviceChangeHub::Subscribe(DeviceChangeCallback callback) {
    std::lock_guard lock(listMutex_);
    const std::uint64_t id = nextId_++;
    subscribers_.push_back({id, std::make_shared<DeviceChangeCallback>(std::move(callback))});
    // shared_from_this needs the hub to be owned by a shared_ptr already.
    return DeviceChangeSubscription(shared_from_this(), id);
}

void DeviceChangeHub::Unsubscribe(std::uint64_t id) {
    {
        // This lock must end before the wait below: Publish takes dispatchMutex_ and then
        // listMutex_, so holding both here in the opposite order could deadlock. Inside a callback
        // the recursive mutex lets the same thread through.
        std::lock_guard lock(listMutex_);
        std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
    }
    // Wait for a callback that may still be running on the publishing thread.
    std::lock_guard wait(dispatchMutex_);
}

void DeviceChangeHub::Publish(std::uint32_t event, const std::string& path) {
    std::lock_guard dispatch(dispatchMutex_);
    std::vector<Subscriber> current;
    {
        std::lock_guard lock(listMutex_);
        // The copy shares the callbacks, so one that unsubscribes itself is not destroyed while it
        // runs. A subscriber added during the round waits for the next event.
        current = subscribers_;
    }
    for (const Subscriber& subscriber : current) {
        bool stillSubscribed = false;
        {
            // An earlier callback or another thread may have unsubscribed this one since the copy
            // was made.
            std::lock_guard lock(listMutex_);
            stillSubscribed = std::ranges::any_of(
                subscribers_, [&](const Subscriber& s) { return s.id == subscriber.id; });
        }
        if (stillSubscribed) {
            (*subscriber.callback)(event, path);
        }
    }
}

} // namespace velqor::hid
