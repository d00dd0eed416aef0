#pragma once

#include "model/ReceiverTable.h" // LinkKind

#include <cstdint>

namespace velqor {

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
