#pragma once

#include <cstdint>

namespace velqor {

// The links to a mouse, in the order the sender tries them.
enum LinkKind : std::uint8_t {
    LINK_WIRED,
    LINK_RECEIVER,
    LINK_4K,
    LINK_4K_HANDSHAKE,
    LINK_BLE,
};

inline constexpr std::int32_t kWiredUp = 1;
inline constexpr std::int32_t kWiredDown = 2;

// Which links of one model are up.
struct LinkState {
    std::int32_t wiredLinkState = kWiredDown; // 1 up, 2 down
    std::int32_t receiverLinkUp = 0;
    std::int32_t link4kUp = 0;
    std::int32_t link4kHandshakeUp = 0;
    std::int32_t bleLinkUp = 0;
    std::int32_t anyLinkUp = 0;

    bool WiredUp() const { return wiredLinkState == kWiredUp; }
    bool AnyReceiverUp() const {
        return receiverLinkUp != 0 || link4kUp != 0 || link4kHandshakeUp != 0;
    }
    // The any-link test.
    bool AnyUp() const { return WiredUp() || bleLinkUp != 0 || AnyReceiverUp(); }
};

} // namespace velqor
