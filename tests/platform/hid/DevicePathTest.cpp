/*
 * Checks that device paths can be written out from their fields and parsed back, and that the text
 * also suits simpler code that only searches for tokens and splits at '&'. Helpers build USB and
 * Bluetooth descriptions and imitate that simpler code. Malformed text must be rejected as a
 * whole.
 */
#include "platform/hid/DevicePath.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <vector>

namespace velqor::hid {
namespace {

// How the link code takes a path apart: plain token search, and the fifth non-empty piece
// between '&' characters as the instance key.
bool Contains(const std::string& text, const std::string& token) {
    return text.find(token) != std::string::npos;
}

// For ...VID_1D57&PID_FA60&MI_01&Col02#7&0badf00d&0&0001... the pieces end in VID_1D57, PID_FA60,
// MI_01, Col02#7 and 0badf00d, so the fifth is the key. Fewer than five pieces give an empty
// string.
std::string FifthPiece(const std::string& path) {
    std::vector<std::string> pieces;
    std::string piece;
    // The added '&' closes the last piece, which would otherwise be lost.
    for (char c : path + '&') {
        if (c != '&') {
            piece += c;
        } else if (!piece.empty()) {
            // Stores the piece and leaves it empty for the next one in a single step.
            pieces.push_back(std::exchange(piece, {}));
        }
    }
    return pieces.size() >= 5 ? pieces[4] : std::string();
}

std::string Upper(std::string text) {
    // Takes unsigned char because std::toupper is undefined for negative values.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

DevicePath Usb(std::uint16_t pid, int interfaceNumber, int collection, const char* port) {
    return {.bus = DeviceBus::Usb,
            .vendorId = 0x1D57,
            .productId = pid,
            .interfaceNumber = interfaceNumber,
            .collection = collection,
            .instanceKey = InstanceKeyFor(port)};
}

DevicePath Bluetooth(std::uint16_t pid, const char* address) {
    return {.bus = DeviceBus::Bluetooth,
            .vendorId = 0x045E,
            .productId = pid,
            .collection = 1,
            .release = 0x0001,
            .address = address,
            .instanceKey = InstanceKeyFor(address)};
}

TEST(DevicePathTest, SynthesisedPathsParseBackAndFitTheLinkParsers) {
    struct Row {
        DevicePath path;
        std::vector<std::string> tokens; // searched in the path as it stands
    };
    // Interface numbers appear in hexadecimal, so 255 becomes MI_FF, while collections are
    // decimal, so 11 becomes Col11.
    const std::vector<Row> rows = {
        {Usb(0xFA60, 0, 1, "1-2"), {"VID_1D57", "PID_FA60"}},
        {Usb(0xFA60, 1, 2, "1-2"), {"VID_1D57", "PID_FA60", "MI_01", "Col02"}},
        {Usb(0xFA65, 2, 1, "3-1.4"), {"VID_1D57", "PID_FA65", "MI_02"}},
        {Usb(0x2272, 0, 11, "2-10.1.3"), {"VID_1D57", "PID_2272", "Col11"}},
        {Usb(0xFA95, 255, 99, "9-9"), {"PID_FA95", "MI_FF", "Col99"}},
        {Bluetooth(0x0272, "A1B2C3D4E5F6"), {"VID&02045E", "PID&0272"}},
        {Bluetooth(0x0095, "000000000000"), {"VID&02045E", "PID&0095"}},
    };
    for (const Row& row : rows) {
        const std::string text = FormatDevicePath(row.path);
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDevicePath(text), row.path);
        // Parsing must ignore case, yet yield the same fields as the original spelling.
        EXPECT_EQ(ParseDevicePath(Upper(text)), row.path);
        for (const std::string& token : row.tokens) {
            EXPECT_TRUE(Contains(text, token)) << token;
        }
        if (row.path.bus == DeviceBus::Usb) {
            EXPECT_EQ(FifthPiece(text), row.path.instanceKey);
        } else {
            // The Bluetooth form writes VID& instead, so a search for the USB token cannot match
            // it in any case.
            EXPECT_FALSE(Contains(Upper(text), "VID_"));
        }
    }
}

TEST(DevicePathTest, InterfacesOfOnePortShareTheirInstanceKey) {
    const std::string control = FormatDevicePath(Usb(0xFA60, 1, 2, "1-2"));
    const std::string input = FormatDevicePath(Usb(0xFA60, 0, 1, "1-2"));
    const std::string otherPort = FormatDevicePath(Usb(0xFA60, 1, 2, "1-3"));
    EXPECT_NE(control, input);
    EXPECT_EQ(FifthPiece(control), FifthPiece(input));
    // Only the port differs here, so the key has to depend on it.
    EXPECT_NE(FifthPiece(control), FifthPiece(otherPort));
    EXPECT_EQ(InstanceKeyFor("1-2").size(), 8u);
}

TEST(DevicePathTest, OtherTextIsNotAPath) {
    const std::string good = FormatDevicePath(Usb(0xFA60, 1, 2, "1-2"));
    // Besides empty and foreign text, the entries include a lost closing brace, a trailing
    // character, a vendor id of three digits, a missing collection, collection 00, a key of six
    // digits and a path that starts with USB instead of HID.
    const std::vector<std::string> bad = {
        "",
        "/dev/hidraw0",
        good.substr(0, good.size() - 1),
        good + "x",
        "\\\\?\\HID#VID_1D5&PID_FA60&MI_01&Col02#7&0badf00d&0&0001#{4d1e55b2-f16f-11cf-88cb-"
        "001111000030}",
        "\\\\?\\HID#VID_1D57&PID_FA60&MI_01#7&0badf00d&0&0001#{4d1e55b2-f16f-11cf-88cb-"
        "001111000030}",
        "\\\\?\\HID#VID_1D57&PID_FA60&MI_01&Col00#7&0badf00d&0&0001#{4d1e55b2-f16f-11cf-88cb-"
        "001111000030}",
        "\\\\?\\HID#VID_1D57&PID_FA60&MI_01&Col02#7&0badf0&0&0001#{4d1e55b2-f16f-11cf-88cb-"
        "001111000030}",
        "\\\\?\\USB#VID_1D57&PID_FA60#5&1234abcd&0&2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}",
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(ParseDevicePath(text)) << text;
    }
}

} // namespace
} // namespace velqor::hid
