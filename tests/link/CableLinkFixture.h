#pragma once

// A device link of one model with its mouse on the emulated cable, on a virtual clock.

#include "PacketTestSupport.h"
#include "emulator/EmulatedCableMouse.h"
#include "emulator/EmulatedMainWindow.h"
#include "emulator/FakeHidBackend.h"
#include "link/DeviceLink.h"
#include "link/LinkObserver.h"
#include "link/protocol/LinkFrames.h"
#include "link/protocol/OledImagePages.h"
#include "platform/win/VirtualClock.h"

#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velqor::test {

// What the page was asked to show.
struct RecordingObserver final : LinkObserver {
    void ShowBatteryLevel(std::int32_t percent) override { levels.push_back(percent); }
    void ShowChargingView() override { ++chargingShown; }
    void HideChargingView() override { ++chargingHidden; }
    void SelectDpiLevel(std::int32_t level) override { dpiLevels.push_back(level); }
    void ShowLinkIndicator(LinkKind link, bool shown) override {
        if (link == LINK_WIRED) {
            wiredShown = shown;
        }
    }
    void ShowWorkModeControls(bool workModeShown, bool allRatesShown) override {
        workModeControls = {workModeShown, allRatesShown};
    }

    std::vector<std::int32_t> levels;
    std::vector<std::int32_t> dpiLevels;
    int chargingShown = 0;
    int chargingHidden = 0;
    bool wiredShown = false;
    // Shown: the work-mode row, the row of every rate; unset until first asked.
    std::optional<std::pair<bool, bool>> workModeControls;
};

class CableLinkFixture {
public:
    CableLinkFixture() { win::SetClock(&clock); }
    ~CableLinkFixture() {
        ShutDown();
        link.reset();
        mouse.reset();
        win::SetClock(nullptr);
    }

    // Ends the link as the program does, moving time on while a running request finishes.
    void ShutDown() {
        if (!link) {
            return;
        }
        emulator::ShutDownOnVirtualTime(*link, clock);
    }

    // The page's start: a default profile loaded, then the link started.
    void Start(int number, bool plugged, const ProfileRecord* profile = nullptr) {
        mouse = std::make_unique<emulator::EmulatedCableMouse>(backend, Model(number));
        if (plugged) {
            mouse->Plug();
        }
        link = std::make_unique<DeviceLink>(Model(number), window,
                                            [this](const SessionState&) { ++saves; });
        link->SetObserver(&observer);
        window.Attach(link.get());
        {
            const auto s = link->Session().Lock();
            s->profiles.push_back(
                std::make_unique<ProfileRecord>(profile ? *profile : DefaultRecord(number)));
            s->currentIndex = 0;
            s->lastWritten = *s->Current();
            s->apply.fullWrite = true;
        }
        link->Start();
    }

    const ModelDescriptor& model() const { return link->Model(); }
    win::UINT PageMessage(int offset) const { return model().MessageId(offset); }

    // An event report from the mouse, handled on the UI thread.
    void SendEvent(std::uint8_t type, std::uint16_t value) {
        mouse->SendEvent(type, value);
        ASSERT_TRUE(window.WaitForMessage(PageMessage(page_message::WM_DRIVER_EVENT)));
    }
    void Plug() {
        mouse->Plug();
        window.Pump();
    }

    ProfileRecord Current() { return *link->Session().Lock()->Current(); }
    ProfileRecord LastWritten() { return link->Session().Lock()->lastWritten; }
    ApplyFlags Flags() { return link->Session().Lock()->apply; }

    win::VirtualClock clock;
    std::shared_ptr<emulator::FakeHidBackend> backend =
        std::make_shared<emulator::FakeHidBackend>();
    emulator::ScopedBackend scopedBackend{backend};
    emulator::EmulatedMainWindow window{clock};
    RecordingObserver observer;
    std::unique_ptr<emulator::EmulatedCableMouse> mouse;
    std::unique_ptr<DeviceLink> link;
    std::atomic<int> saves{0};
};

// Reports as hex text, so that a difference reads at a glance.
using Reports = std::vector<std::string>;

inline std::string HexOf(std::span<const std::uint8_t> bytes) {
    std::string text;
    char digits[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

inline std::string Report(const DevicePacket& packet) {
    return HexOf(packet.data());
}

template <std::size_t N>
std::string Report(const std::array<std::uint8_t, N>& report) {
    return HexOf(report);
}

} // namespace velqor::test
