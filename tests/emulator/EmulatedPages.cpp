/*
 * Ties page links, receivers and monitors to one virtual clock and one fake backend. Device
 * changes arrive through the subscription made in the constructor and pass to each link and then
 * to the monitors, which look up pages through PageLink.
 */
#include "emulator/EmulatedPages.h"

#include "model/ProfileDefaults.h"

namespace velqor::emulator {

EmulatedPages::EmulatedPages() {
    win::SetClock(&clock);
    window.SetWindowTimerHandler([this](win::UINT_PTR id) { return monitors.OnTimer(id); });
    changes = hid::SubscribeDeviceChanges(
        [this](std::uint32_t event, const std::string& path) { DeviceChange(event, path); });
}

EmulatedPages::~EmulatedPages() {
    // The order matters: no more notifications, then no monitors that could ask for a page, then
    // the links. The program clock is released last, since the links need it until they are gone.
    changes.reset();
    monitors.Shutdown();
    for (auto& [index, link] : links) {
        ShutDownOnVirtualTime(*link, clock);
    }
    receivers.clear();
    links.clear();
    win::SetClock(nullptr);
}

DeviceLink& EmulatedPages::AddPage(int number, const ProfileRecord* profile) {
    const ModelDescriptor& model = *ModelByNumber(number);
    auto link = std::make_unique<DeviceLink>(model, window);
    {
        // The session gets its profile before Start, and the lock ends with this block.
        const auto s = link->Session().Lock();
        auto record = profile != nullptr ? std::make_unique<ProfileRecord>(*profile)
                                         : std::make_unique<ProfileRecord>(model);
        if (profile == nullptr) {
            ResetProfile(*record, model);
        }
        s->profiles.push_back(std::move(record));
        s->currentIndex = 0;
        s->lastWritten = *s->Current();
        s->apply.fullWrite = true;
    }
    link->Start();
    window.AttachAnother(link.get());
    DeviceLink& page = *link;
    // Keyed by model index, one less than the number: page 9 is under 8. PageLink takes the index,
    // Page the number.
    links[number - 1] = std::move(link);
    return page;
}

EmulatedReceiver& EmulatedPages::AddReceiver(LinkKind kind, int mouse, std::string port) {
    receivers.push_back(
        std::make_unique<EmulatedReceiver>(backend, kind, *ModelByNumber(mouse), std::move(port)));
    return *receivers.back();
}

void EmulatedPages::DeviceChange(std::uint32_t event, const std::string& path) {
    for (auto& [index, link] : links) {
        link->OnDeviceChange(event, path);
    }
    monitors.OnDeviceChange(event, path);
}

DeviceLink* EmulatedPages::PageLink(int modelIndex) {
    const auto it = links.find(modelIndex);
    return it == links.end() ? nullptr : it->second.get();
}

void EmulatedPages::ShowDeviceContainer(int modelIndex) {
    shown[static_cast<std::size_t>(modelIndex)] = true;
}

} // namespace velqor::emulator
