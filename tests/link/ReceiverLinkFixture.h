#pragma once

// Pages of chosen models with their links on the emulator, the receiver monitors the main
// window owns, and device notifications delivered as the main window does: pages first.

#include "CableLinkFixture.h"
#include "emulator/EmulatedReceiver.h"
#include "link/receivers/ReceiverMonitors.h"
#include "link/receivers/ReceiverPages.h"
#include "platform/hid/DeviceChanges.h"

#include <array>
#include <map>

namespace velqor::test {

class ReceiverLinkFixture : public ReceiverPages {
public:
    ReceiverLinkFixture() {
        win::SetClock(&clock);
        window.SetWindowTimerHandler([this](win::UINT_PTR id) { return monitors.OnTimer(id); });
        changes = hid::SubscribeDeviceChanges(
            [this](std::uint32_t event, const std::string& path) { DeviceChange(event, path); });
    }
    ~ReceiverLinkFixture() {
        changes.reset();
        monitors.Shutdown();
        for (auto& [index, link] : links) {
            emulator::ShutDownOnVirtualTime(*link, clock);
        }
        receivers.clear();
        links.clear();
        win::SetClock(nullptr);
    }

    // The page of model n with a default profile, no cable.
    DeviceLink& AddPage(int number) {
        auto link = std::make_unique<DeviceLink>(Model(number), window);
        {
            const auto s = link->Session().Lock();
            s->profiles.push_back(std::make_unique<ProfileRecord>(DefaultRecord(number)));
            s->currentIndex = 0;
            s->lastWritten = *s->Current();
            s->apply.fullWrite = true;
        }
        link->Start();
        window.AttachAnother(link.get());
        DeviceLink& page = *link;
        links[number - 1] = std::move(link);
        return page;
    }

    emulator::EmulatedReceiver& AddReceiver(LinkKind kind, int mouse, std::string port) {
        receivers.push_back(
            std::make_unique<emulator::EmulatedReceiver>(backend, kind, Model(mouse), port));
        return *receivers.back();
    }

    // The main window's WM_DEVICECHANGE: every page, then the monitors.
    void DeviceChange(std::uint32_t event, const std::string& path) {
        for (auto& [index, link] : links) {
            link->OnDeviceChange(event, path);
        }
        monitors.OnDeviceChange(event, path);
    }

    DeviceLink* PageLink(int modelIndex) override {
        const auto it = links.find(modelIndex);
        return it == links.end() ? nullptr : it->second.get();
    }
    void ShowDeviceContainer(int modelIndex) override {
        shown[static_cast<std::size_t>(modelIndex)] = true;
    }

    DeviceLink& Page(int number) { return *links.at(number - 1); }
    LinkState Links(int number) { return Page(number).Session().Links(); }
    ApplyFlags Flags(int number) { return Page(number).Session().Lock()->apply; }
    bool Applied(int number) {
        const auto s = Page(number).Session().Lock();
        return s->apply.appliedOnce && s->lastWritten == *s->Current();
    }

    win::VirtualClock clock;
    std::shared_ptr<emulator::FakeHidBackend> backend =
        std::make_shared<emulator::FakeHidBackend>();
    emulator::ScopedBackend scopedBackend{backend};
    emulator::EmulatedMainWindow window{clock};
    std::map<int, std::unique_ptr<DeviceLink>> links;
    std::vector<std::unique_ptr<emulator::EmulatedReceiver>> receivers;
    std::array<std::atomic<bool>, kModelCount> shown{};
    ReceiverMonitors monitors{*this, window};
    hid::DeviceChangeSubscription changes;
};

} // namespace velqor::test
