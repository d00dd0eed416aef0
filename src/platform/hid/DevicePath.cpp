/*
 * Converts between DevicePath and the text of a HID interface path, and derives instance keys from
 * device names. Parsing upper-cases the whole text once, then moves a position through it with
 * small readers that advance only when they match. The first mismatch ends the parse with no
 * result, so a partly filled DevicePath never reaches the caller.
 */
#include "platform/hid/DevicePath.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace velqor::hid {
namespace {

constexpr std::string_view kHidPrefix = "\\\\?\\HID#";
constexpr std::string_view kInterfaceClass = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
constexpr std::string_view kBluetoothLeService = "{00001812-0000-1000-8000-00805f9b34fb}_Dev_";

std::string Upper(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: toupper is undefined for negative char values.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// Reads exactly `digits` digits of the base at `pos` and moves past them.
template <typename T>
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t digits, int base, T& value) {
    // Text that ends too early is refused here, before the field is cut out.
    if (pos + digits > text.size()) {
        return false;
    }
    const std::string_view field = text.substr(pos, digits);
    const auto isDigit = [base](unsigned char c) {
        return base == 16 ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
    };
    // from_chars alone is too lenient: it would read "1G" in base 16 as 1 and stop, and would take
    // the minus sign of "-1" for a signed type.
    if (!std::ranges::all_of(field, isDigit)) {
        return false;
    }
    const auto result = std::from_chars(field.data(), field.data() + digits, value, base);
    if (result.ec != std::errc{}) {
        return false;
    }
    pos += digits;
    return true;
}

template <typename T>
bool ReadHex(std::string_view text, std::size_t& pos, std::size_t digits, T& value) {
    return ReadNumber(text, pos, digits, 16, value);
}

bool Expect(std::string_view text, std::size_t& pos, std::string_view literal) {
    // Near the end of the text substr returns a shorter piece, which simply compares unequal. pos
    // never passes the end, where substr would throw, because it moves only over matched
    // characters.
    if (text.substr(pos, literal.size()) != literal) {
        return false;
    }
    pos += literal.size();
    return true;
}

// Reads "#<n>&<key>&0&<4 hex>" + the interface class, the tail that both forms share.
bool ReadInstanceTail(std::string_view text, std::size_t& pos, DevicePath& out) {
    std::uint32_t unused = 0;
    // The digit after '#' and the four hex digits after "&0&" are checked for form only; their
    // values are dropped and not compared with the bus or the collection.
    if (!Expect(text, pos, "#") || !ReadHex(text, pos, 1, unused) || !Expect(text, pos, "&")) {
        return false;
    }
    std::uint32_t key = 0;
    const std::size_t keyStart = pos;
    if (!ReadHex(text, pos, 8, key) || !Expect(text, pos, "&0&") ||
        !ReadHex(text, pos, 4, unused)) {
        return false;
    }
    std::string keyText(text.substr(keyStart, 8));
    // The text arrives upper-cased, so the key is turned back to the lower case that DevicePath
    // keeps.
    std::ranges::transform(keyText, keyText.begin(),
                           [](unsigned char c) { return std::tolower(c); });
    out.instanceKey = std::move(keyText);
    // The constant has lower-case hex letters and must be raised to match the upper-cased text.
    // Anything left after it makes the path invalid.
    return Expect(text, pos, Upper(kInterfaceClass)) && pos == text.size();
}

} // namespace

std::string FormatDevicePath(const DevicePath& path) {
    // snprintf cuts the result at 255 characters, so an overlong address or key shortens the path
    // instead of overrunning the buffer.
    char buffer[256];
    if (path.bus == DeviceBus::Usb) {
        // The views are printed with an explicit length. The last number is the collection counted
        // from zero: interface 1, collection 2 and key 0123abcd give
        // "MI_01&Col02#7&0123abcd&0&0001". The masks keep negative or large values within their
        // field widths.
        std::snprintf(buffer, sizeof buffer,
                      "%.*sVID_%04X&PID_%04X&MI_%02X&Col%02d#7&%s&0&%04X%.*s",
                      int(kHidPrefix.size()), kHidPrefix.data(), path.vendorId, path.productId,
                      unsigned(path.interfaceNumber) & 0xFF, path.collection,
                      path.instanceKey.c_str(), unsigned(path.collection - 1) & 0xFFFF,
                      int(kInterfaceClass.size()), kInterfaceClass.data());
    } else {
        std::snprintf(buffer, sizeof buffer,
                      "%.*s%.*sVID&02%04X_PID&%04X_REV&%04X_%s&Col%02d#9&%s&0&%04X%.*s",
                      int(kHidPrefix.size()), kHidPrefix.data(), int(kBluetoothLeService.size()),
                      kBluetoothLeService.data(), path.vendorId, path.productId, path.release,
                      path.address.c_str(), path.collection, path.instanceKey.c_str(),
                      unsigned(path.collection - 1) & 0xFFFF, int(kInterfaceClass.size()),
                      kInterfaceClass.data());
    }
    return buffer;
}

std::optional<DevicePath> ParseDevicePath(std::string_view text) {
    const std::string upper = Upper(text);
    const std::string_view s = upper;
    std::size_t pos = 0;
    DevicePath out;
    if (!Expect(s, pos, kHidPrefix)) {
        return std::nullopt;
    }
    // A failed Expect leaves pos where it was, so the Bluetooth form can be tried from the same
    // place.
    if (Expect(s, pos, "VID_")) {
        out.bus = DeviceBus::Usb;
        if (!ReadHex(s, pos, 4, out.vendorId) || !Expect(s, pos, "&PID_") ||
            !ReadHex(s, pos, 4, out.productId) || !Expect(s, pos, "&MI_") ||
            !ReadHex(s, pos, 2, out.interfaceNumber)) {
            return std::nullopt;
        }
    } else if (Expect(s, pos, Upper(kBluetoothLeService))) {
        out.bus = DeviceBus::Bluetooth;
        // The "02" belongs to the literal, not to the number: "VID&02045E" gives vendor 0x045E.
        if (!Expect(s, pos, "VID&02") || !ReadHex(s, pos, 4, out.vendorId) ||
            !Expect(s, pos, "_PID&") || !ReadHex(s, pos, 4, out.productId) ||
            !Expect(s, pos, "_REV&") || !ReadHex(s, pos, 4, out.release) || !Expect(s, pos, "_")) {
            return std::nullopt;
        }
        const std::size_t addressStart = pos;
        // The number only proves that there are 12 hex digits; the text itself is kept, with its
        // leading zeros and in upper case.
        std::uint64_t address = 0;
        if (!ReadHex(s, pos, 12, address)) {
            return std::nullopt;
        }
        out.address = std::string(s.substr(addressStart, 12));
    } else {
        return std::nullopt;
    }
    // The collection is decimal, unlike the other fields, so "Col10" means 10. "Col00" is refused
    // because collections count from 1.
    if (!Expect(s, pos, "&COL") || !ReadNumber(s, pos, 2, 10, out.collection) ||
        out.collection < 1 || !ReadInstanceTail(s, pos, out)) {
        return std::nullopt;
    }
    return out;
}

std::string InstanceKeyFor(std::string_view deviceName) {
    // FNV-1a: short, stable across runs and hosts.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : deviceName) {
        // The XOR comes before the multiplication, and the product wraps at 32 bits. The name "a"
        // gives "e40c292c"; changing the order or the constants would change the keys.
        hash = (hash ^ c) * 16777619u;
    }
    // Eight digits, zero-padded, and the terminator.
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08x", hash);
    return buffer;
}

} // namespace velqor::hid
