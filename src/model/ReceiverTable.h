#pragma once

// The three kinds of 2.4 GHz receiver: their ids and how their interfaces are told apart.

#include "model/ModelTable.h"

#include <array>
#include <cstdint>
#include <optional>

namespace velqor {

enum LinkKind : std::uint8_t {
    LINK_WIRED,
    LINK_RECEIVER,
    LINK_4K,
    LINK_4K_HANDSHAKE,
    LINK_BLE,
};

// An interface is taken by its usage page, its usage and, where given, the low byte of its
// release number.
struct InterfaceMatch {
    std::uint16_t usagePage;
    std::uint16_t usage;
    std::optional<std::uint8_t> releaseLowByte;

    constexpr bool Matches(std::uint16_t page, std::uint16_t use, std::uint16_t release) const {
        return page == usagePage && use == usage &&
               (!releaseLowByte || (release & 0xFF) == *releaseLowByte);
    }
};

struct ReceiverKind {
    LinkKind link;
    UsbIds ids;
    InterfaceMatch control;
    InterfaceMatch input;
    int watchdogTimerOffset; // inside the page's timer block
};

inline constexpr std::uint16_t kReceiverPid = 0xFA60;
inline constexpr std::uint16_t k4kReceiverPid = 0xFA65;

inline constexpr std::array<ReceiverKind, 3> kReceiverKinds{{
    {LINK_RECEIVER,
     {kWiredVid, kReceiverPid},
     {0x000B, 0, {}},
     {0x000A, 0, {}},
     page_timer::TIMER_RECEIVER_WATCHDOG},
    {LINK_4K,
     {kWiredVid, k4kReceiverPid},
     {0xFF00, 1, 0x16},
     {0x000A, 0, {}},
     page_timer::TIMER_4K_WATCHDOG},
    {LINK_4K_HANDSHAKE,
     {kWiredVid, k4kReceiverPid},
     {0xFF01, 2, 0x18},
     {0xFF00, 1, 0x18},
     page_timer::TIMER_4K_HANDSHAKE_WATCHDOG},
}};

} // namespace velqor
