/*
 * Checks how one HID interface is turned into device entries, one for each top-level collection in
 * its report descriptor. The tests feed in bus, ids, device name and descriptor bytes, then parse
 * the resulting paths to see which parts are shared and which differ. They also cover missing
 * descriptors, foreign buses, unusable addresses and too many collections.
 */
#include "platform/hid/InterfaceDescription.h"

#include "platform/hid/DevicePath.h"

#include <gtest/gtest.h>

namespace velqor::hid {
namespace {

const std::vector<std::uint8_t> kInputCollection = {0x05, 0x0A, 0x09, 0x00, 0xA1, 0x01, 0xC0};
// Declares two collections, which the first test expects on usage pages 0x000B and 0xFF00 in this
// order.
const std::vector<std::uint8_t> kControlAndVendor = {0x05, 0x0B, 0x09, 0x00, 0xA1, 0x01, 0xC0, 0x06,
                                                     0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xC0};

TEST(InterfaceDescriptionTest, InterfacesOfOneReceiverShareTheirInstanceKey) {
    // The device name stays the same for both interfaces, and the instance key has to follow from
    // it. Only the number and the descriptor vary.
    const auto receiverInterface = [](int number, const std::vector<std::uint8_t>& descriptor) {
        return DescribeInterface({.bus = kBusUsb,
                                  .vendorId = 0x1D57,
                                  .productId = 0xFA60,
                                  .release = 0x0116,
                                  .interfaceNumber = number,
                                  .deviceName = "1-4",
                                  .reportDescriptor = descriptor});
    };
    const auto input = receiverInterface(0, kInputCollection);
    const auto control = receiverInterface(1, kControlAndVendor);
    // The sizes are asserted first because the checks below index into both lists.
    ASSERT_EQ(input.size(), 1u);
    ASSERT_EQ(control.size(), 2u);

    EXPECT_EQ(control[0].usage_page, 0x000B);
    EXPECT_EQ(control[1].usage_page, 0xFF00);
    EXPECT_EQ(control[1].usage, 1);
    EXPECT_EQ(control[1].release_number, 0x0116);
    EXPECT_EQ(control[1].interface_number, 1);
    EXPECT_EQ(control[1].vendor_id, 0x1D57);
    EXPECT_EQ(control[1].product_id, 0xFA60);

    const auto a = ParseDevicePath(input[0].path);
    const auto b = ParseDevicePath(control[0].path);
    const auto c = ParseDevicePath(control[1].path);
    // Stops the test before an empty parse result is dereferenced.
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->instanceKey, b->instanceKey);
    EXPECT_EQ(b->instanceKey, c->instanceKey);
    // Collections count from 1 within their interface.
    EXPECT_EQ(b->collection, 1);
    EXPECT_EQ(c->collection, 2);
    EXPECT_NE(input[0].path, control[0].path);
    // These two share interface and key, so the collection number alone has to keep their paths
    // apart.
    EXPECT_NE(control[0].path, control[1].path);
}

TEST(InterfaceDescriptionTest, BluetoothMouseGetsTheBluetoothForm) {
    const auto infos = DescribeInterface({.bus = kBusBluetooth,
                                          .vendorId = 0x045E,
                                          .productId = 0x0272,
                                          .deviceName = "a1:b2:c3:d4:e5:f6",
                                          .reportDescriptor = kInputCollection});
    ASSERT_EQ(infos.size(), 1u);
    const auto parsed = ParseDevicePath(infos[0].path);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->bus, DeviceBus::Bluetooth);
    // The colons are dropped and the letters put in upper case.
    EXPECT_EQ(parsed->address, "A1B2C3D4E5F6");
    EXPECT_NE(infos[0].path.find("VID&02045E"), std::string::npos);
    EXPECT_NE(infos[0].path.find("PID&0272"), std::string::npos);
    // No interface number was given, and -1 marks that.
    EXPECT_EQ(infos[0].interface_number, -1);
}

TEST(InterfaceDescriptionTest, EdgeCases) {
    // Without a readable descriptor a node still counts as one collection.
    const auto bare = DescribeInterface({.bus = kBusUsb, .vendorId = 0x1D57, .productId = 0x2272});
    ASSERT_EQ(bare.size(), 1u);
    // With no descriptor to read a usage from, the page stays 0, but the entry still needs a path
    // that parses.
    EXPECT_EQ(bare[0].usage_page, 0);
    EXPECT_TRUE(ParseDevicePath(bare[0].path));

    // Other buses (I2C touchpads and the like) are not mice of ours.
    EXPECT_TRUE(DescribeInterface({.bus = 0x18,
                                   .vendorId = 0x06CB,
                                   .productId = 0xCD40,
                                   .reportDescriptor = kInputCollection})
                    .empty());

    // An unusable address gives zeros instead of a path that does not parse.
    const auto noAddress = DescribeInterface(
        {.bus = kBusBluetooth, .vendorId = 0x045E, .productId = 0x0095, .deviceName = "?"});
    ASSERT_EQ(noAddress.size(), 1u);
    EXPECT_EQ(ParseDevicePath(noAddress[0].path)->address, "000000000000");

    std::vector<std::uint8_t> many;
    // Produces 120 collections, more than the two-digit collection field of a path can number.
    for (int i = 0; i < 120; ++i) {
        many.insert(many.end(), {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0});
    }
    const auto capped = DescribeInterface(
        {.bus = kBusUsb, .vendorId = 1, .productId = 2, .reportDescriptor = many});
    // The list stops at 99 and leaves out the other 21, so the last entry is numbered 99.
    ASSERT_EQ(capped.size(), 99u);
    EXPECT_EQ(ParseDevicePath(capped.back().path)->collection, 99);
}

} // namespace
} // namespace velqor::hid
