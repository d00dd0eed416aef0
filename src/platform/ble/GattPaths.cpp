/*
 * Converts between device identities and the texts that carry them: a modalias into a PnP id, an
 * address into a hardware id, and a service interface path in both directions. A path is a fixed
 * head, the UUID in braces, optional vendor tokens, the compact address and a fixed tail. The
 * parser strips head and tail, then reads the UUID from the front and the address from the back,
 * so the vendor tokens between them may be there or not.
 */
#include "GattPaths.h"

#include <cctype>
#include <cstdio>

namespace velqor::ble {

namespace {

constexpr std::string_view kPathHead = "\\\\?\\BTHLEDEVICE#";
constexpr std::string_view kPathTail = "#{6e3bb679-4372-40c8-9eaa-4509df260cd8}";

std::optional<unsigned> HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

// Reads `tag` followed by exactly four hex digits at `text`.
std::optional<std::uint16_t> TaggedHex16(std::string_view& text, char tag) {
    if (text.size() < 5 || std::tolower(static_cast<unsigned char>(text[0])) != tag)
        return std::nullopt;
    // Each digit shifts the earlier ones up by four bits: "v045E" gives 0, 4, 0x45 and then 0x45E,
    // which is 1118.
    unsigned value = 0;
    for (std::size_t i = 1; i < 5; ++i) {
        const auto digit = HexDigit(text[i]);
        if (!digit)
            return std::nullopt;
        value = value << 4 | *digit;
    }
    // The text moves on only after a full match, so a failed read consumes nothing.
    text.remove_prefix(5);
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<PnpId> ParseModalias(std::string_view modalias) {
    PnpId id;
    if (modalias.starts_with("usb:"))
        id.vendorIdSource = 2;
    else if (modalias.starts_with("bluetooth:"))
        id.vendorIdSource = 1;
    else
        return std::nullopt;
    modalias.remove_prefix(modalias.find(':') + 1);
    // Each read takes five characters off the front, so the fields must come in the order v, p, d.
    // Anything left after the third makes the modalias invalid.
    const auto vendor = TaggedHex16(modalias, 'v');
    const auto product = TaggedHex16(modalias, 'p');
    const auto version = TaggedHex16(modalias, 'd');
    if (!vendor || !product || !version || !modalias.empty())
        return std::nullopt;
    id.vendorId = *vendor;
    id.productId = *product;
    id.productVersion = *version;
    return id;
}

std::string CompactAddress(std::string_view address) {
    std::string compact;
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        // Positions 2, 5, 8, 11 and 14 must hold colons, and the others hex digits.
        if (i % 3 == 2) {
            if (c != ':')
                return {};
            continue;
        }
        if (!HexDigit(c))
            return {};
        compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Both lengths are needed: "AA:BB:CC:DD:EE:FF:" also yields 12 digits, but is 18 characters
    // long.
    return compact.size() == 12 && address.size() == 17 ? compact : std::string{};
}

std::string BluetoothHardwareId(std::string_view address) {
    return "BTHLE\\Dev_" + CompactAddress(address);
}

std::string UuidText(const GattUuid& uuid) {
    // A short UUID is expanded first, so both forms of the same UUID give the same text.
    const GattUuid full = uuid.isShort ? GattUuid::OnBase(uuid.shortUuid) : uuid;
    const auto& b = full.longUuid;
    // The text takes 38 characters and a terminator.
    char text[40];
    std::snprintf(text, sizeof text,
                  "{%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x}", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

std::string GattServiceInterfacePath(std::string_view address, const std::optional<PnpId>& pnpId,
                                     const GattUuid& service) {
    std::string path(kPathHead);
    path += UuidText(service);
    path += "_Dev_";
    if (pnpId) {
        // The vendor tokens take 29 characters. Their hex letters are lower case, which suits the
        // link because it upper-cases a path before matching.
        char ids[48];
        std::snprintf(ids, sizeof ids, "VID&%02x%04x_PID&%04x_REV&%04x_", pnpId->vendorIdSource,
                      pnpId->vendorId, pnpId->productId, pnpId->productVersion);
        path += ids;
    }
    path += CompactAddress(address);
    path += kPathTail;
    return path;
}

std::optional<GattServicePathParts> ParseGattServiceInterfacePath(std::string_view path) {
    if (!path.starts_with(kPathHead) || !path.ends_with(kPathTail))
        return std::nullopt;
    path.remove_prefix(kPathHead.size());
    path.remove_suffix(kPathTail.size());
    // {uuid} is 38 characters; the address is the last 12.
    if (path.size() < 38 + 5 + 12 || path[0] != '{' || path[37] != '}')
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t n = 0;
    // Reads two digits per byte; the extra step at the end of the body skips the second one. The
    // limit of 37 keeps a lone last digit from pairing with the closing brace, and the test on n
    // stops a text with too few dashes from writing a 17th byte.
    for (std::size_t i = 1; i < 37; ++i) {
        if (path[i] == '-')
            continue;
        const auto high = HexDigit(path[i]);
        const auto low = i + 1 < 37 ? HexDigit(path[i + 1]) : std::nullopt;
        if (!high || !low || n == bytes.size())
            return std::nullopt;
        bytes[n++] = static_cast<std::uint8_t>(*high << 4 | *low);
        ++i;
    }
    if (n != bytes.size())
        return std::nullopt;
    const std::string_view compact = path.substr(path.size() - 12);
    std::string address;
    for (std::size_t i = 0; i < compact.size(); ++i) {
        if (!HexDigit(compact[i]))
            return std::nullopt;
        // A colon goes before digits 2, 4, 6, 8 and 10, which restores the six pairs.
        if (i > 0 && i % 2 == 0)
            address += ':';
        address += static_cast<char>(std::toupper(static_cast<unsigned char>(compact[i])));
    }
    return GattServicePathParts{address, GattUuid::Long(bytes)};
}

} // namespace velqor::ble
