#pragma once

// Pages of chosen models with their links on the emulator, the receiver monitors the main
// window owns, and device notifications delivered as the main window does: pages first.

#include "emulator/EmulatedMainWindow.h"
#include "emulator/EmulatedReceiver.h"
#include "emulator/FakeHidBackend.h"
#include "link/DeviceLink.h"
#include "link/receivers/ReceiverMonitors.h"
#include "link/receivers/ReceiverPages.h"
#include "model/ProfileRecord.h"
#include "platform/hid/DeviceChanges.h"
#include "platform/win/VirtualClock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velqor::emulator {

class EmulatedPages : public ReceiverPages {
public:
    EmulatedPages();
    ~EmulatedPages();
    EmulatedPages(const EmulatedPages&) = delete;
    EmulatedPages& operator=(const EmulatedPages&) = delete;

    // The started page of model n with one profile (a reset one when none is given), due for a
    // full write; no cable unless one was plugged before.
    DeviceLink& AddPage(int number, const ProfileRecord* profile = nullptr);
    // A receiver of the kind with the mouse of model n behind it, not plugged yet.
    EmulatedReceiver& AddReceiver(LinkKind kind, int mouse, std::string port);

    // The main window's WM_DEVICECHANGE: every page, then the monitors.
    void DeviceChange(std::uint32_t event, const std::string& path);

    DeviceLink* PageLink(int modelIndex) override;
    void ShowDeviceContainer(int modelIndex) override;

    DeviceLink& Page(int number) { return *links.at(number - 1); }

    win::VirtualClock clock;
    std::shared_ptr<FakeHidBackend> backend = std::make_shared<FakeHidBackend>();
    ScopedBackend scopedBackend{backend};
    EmulatedMainWindow window{clock};
    std::map<int, std::unique_ptr<DeviceLink>> links;
    std::vector<std::unique_ptr<EmulatedReceiver>> receivers;
    std::array<std::atomic<bool>, kModelCount> shown{};
    ReceiverMonitors monitors{*this, window};
    hid::DeviceChangeSubscription changes;
};

} // namespace velqor::emulator
