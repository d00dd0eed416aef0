/*
 * Checks which addresses are accepted as https, whatever the case of the scheme, and that opening
 * any other is refused.
 */
#include "platform/win/Browser.h"

#include <gtest/gtest.h>

namespace velqor::win::test {
namespace {

TEST(Browser, OnlyHttpsAddressesAreOpened) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/", true},  {"https://example.com/path?q=1#top", true},
        {"HTTPS://EXAMPLE.COM", true},   {"http://example.com/", false},
        {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
        {"https:/example.com", false},   {"https://", false},
        {"-https://example.com", false}, {"", false},
    };
    for (const auto& [address, accepted] : cases) {
        EXPECT_EQ(IsHttpsAddress(address), accepted) << address;
        // Only refused addresses are passed on, since opening an accepted one could start a
        // browser during the test.
        if (!accepted) {
            EXPECT_FALSE(OpenHttpsAddress(address)) << address;
        }
    }
}

} // namespace
} // namespace velqor::win::test
