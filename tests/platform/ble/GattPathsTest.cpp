/*
 * Checks the conversions between Bluetooth identities and their text forms: UUID matching,
 * modalias parsing, and building and reading back service interface paths. These are plain value
 * comparisons that need no adapter or bus.
 */
#include "GattPaths.h"

#include <gtest/gtest.h>

namespace velqor::ble {
namespace {

// Fills the first eight bytes with the high byte first, so a head of 0x0000FEE3 is stored as 00 00
// FE E3. The other eight bytes stay as OnBase(0) set them.
GattUuid LongUuid(std::uint32_t head, std::uint16_t b, std::uint16_t c) {
    GattUuid uuid = GattUuid::OnBase(0);
    uuid.longUuid[0] = static_cast<std::uint8_t>(head >> 24);
    uuid.longUuid[1] = static_cast<std::uint8_t>(head >> 16);
    uuid.longUuid[2] = static_cast<std::uint8_t>(head >> 8);
    uuid.longUuid[3] = static_cast<std::uint8_t>(head);
    uuid.longUuid[4] = static_cast<std::uint8_t>(b >> 8);
    uuid.longUuid[5] = static_cast<std::uint8_t>(b);
    uuid.longUuid[6] = static_cast<std::uint8_t>(c >> 8);
    uuid.longUuid[7] = static_cast<std::uint8_t>(c);
    return uuid;
}

TEST(GattUuidTest, MatchesOnTheFirst32Bits) {
    struct Case {
        const char* what;
        GattUuid uuid;
        bool isFee3;
    };
    // 0x0001FEE3 agrees with 0xFEE3 in its low 16 bits and must still fail, so all 32 bits count,
    // while the "other tail" case shows that the bytes after them do not.
    const Case cases[] = {
        {"16-bit form", GattUuid::Short(0xFEE3), true},
        {"long form on the base UUID", GattUuid::OnBase(0xFEE3), true},
        {"long form, other tail", LongUuid(0x0000FEE3, 0x1234, 0x5678), true},
        {"16-bit neighbour", GattUuid::Short(0xFEE4), false},
        {"long neighbour", GattUuid::OnBase(0xFEE2), false},
        {"upper half set", LongUuid(0x0001FEE3, 0x0000, 0x1000), false},
        {"bytes swapped", LongUuid(0xE3FE0000, 0x0000, 0x1000), false},
        {"16-bit zero", GattUuid::Short(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UuidMatches(c.uuid, 0xFEE3), c.isFee3);
    }
}

TEST(GattPathsTest, ReadsModaliases) {
    struct Case {
        const char* modalias;
        std::optional<PnpId> id;
    };
    // The prefix gives the vendor id source: usb is 2, bluetooth is 1. Hex digits may be in either
    // case, but a missing version, a trailing character, a non-hex digit or another prefix rejects
    // the whole string.
    const Case cases[] = {
        {"usb:v045Ep0272d0001", PnpId{2, 0x045E, 0x0272, 0x0001}},
        {"bluetooth:v005Dp0095d0110", PnpId{1, 0x005D, 0x0095, 0x0110}},
        {"usb:v045ep0272d0001", PnpId{2, 0x045E, 0x0272, 0x0001}},
        {"usb:v045Ep0272", std::nullopt},
        {"usb:v045Ep0272d0001x", std::nullopt},
        {"usb:v045Gp0272d0001", std::nullopt},
        {"pci:v045Ep0272d0001", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modalias);
        const auto id = ParseModalias(c.modalias);
        // Stops the test when only one side has a value, so both are present once the check below
        // is passed.
        ASSERT_EQ(id.has_value(), c.id.has_value());
        if (!id)
            continue;
        EXPECT_EQ(id->vendorIdSource, c.id->vendorIdSource);
        EXPECT_EQ(id->vendorId, c.id->vendorId);
        EXPECT_EQ(id->productId, c.id->productId);
        EXPECT_EQ(id->productVersion, c.id->productVersion);
    }
}

TEST(GattPathsTest, ServicePathCarriesTheTokensAndReadsBack) {
    const std::string path = GattServiceInterfacePath(
        "C0:FF:EE:00:02:72", PnpId{2, 0x045E, 0x0095, 0x0001}, GattUuid::Short(0xFEE0));
    // The vendor token joins the source and the vendor id: 2 and 0x045E become 02045e. The 16-bit
    // service UUID is written out in its 128-bit form.
    EXPECT_EQ(path, "\\\\?\\BTHLEDEVICE#{0000fee0-0000-1000-8000-00805f9b34fb}_Dev_VID&02045e_"
                    "PID&0095_REV&0001_c0ffee000272#{6e3bb679-4372-40c8-9eaa-4509df260cd8}");
    EXPECT_EQ(BluetoothHardwareId("C0:FF:EE:00:02:72"), "BTHLE\\Dev_c0ffee000272");

    const auto parts = ParseGattServiceInterfacePath(path);
    ASSERT_TRUE(parts);
    // The path holds the address in lower case without colons; parsing restores both.
    EXPECT_EQ(parts->address, "C0:FF:EE:00:02:72");
    EXPECT_TRUE(UuidMatches(parts->service, 0xFEE0));

    // Without a PnP id the path has no vendor token, yet it can still be parsed.
    const std::string plain =
        GattServiceInterfacePath("C0:FF:EE:00:02:72", std::nullopt, GattUuid::Short(0x1800));
    EXPECT_EQ(plain.find("VID&"), std::string::npos);
    EXPECT_TRUE(ParseGattServiceInterfacePath(plain));
    EXPECT_FALSE(ParseGattServiceInterfacePath("\\\\?\\HID#VID_1D57&PID_FA60#1"));
    // Five octets instead of six, and below it dashes for colons; both give an empty string.
    EXPECT_EQ(CompactAddress("C0:FF:EE:00:02"), "");
    EXPECT_EQ(CompactAddress("C0-FF-EE-00-02-72"), "");
}

} // namespace
} // namespace velqor::ble
