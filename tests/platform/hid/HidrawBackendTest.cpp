/*
 * Checks the hidraw backend on the running machine: listed paths parse, an unmatched path does not
 * open, and teardown completes.
 */
#include "platform/hid/HidrawBackend.h"

#include "platform/hid/DevicePath.h"

#include <gtest/gtest.h>

namespace velqor::hid {
namespace {

// Touches sysfs and udev only; no device node is opened.
TEST(HidrawBackendTest, DescribesWhatIsPresentAndStopsCleanly) {
    auto backend = CreateHidrawBackend();
    auto subscription = backend->SubscribeDeviceChanges([](std::uint32_t, const std::string&) {});
    // The list depends on the machine and may be empty.
    for (const DeviceInfo& info : backend->Enumerate(0, 0)) {
        EXPECT_TRUE(ParseDevicePath(info.path)) << info.path;
    }
    EXPECT_EQ(backend->Open("\\\\?\\HID#VID_0000&PID_0000&MI_00&Col01#7&00000000&0&0000#{4d1e55b2-"
                            "f16f-11cf-88cb-001111000030}"),
              nullptr);
    // The subscription goes first, while its backend still exists.
    subscription.reset();
    backend.reset();
}

} // namespace
} // namespace velqor::hid
