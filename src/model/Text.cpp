/*
 * Compares and builds UTF-16 text for names, and converts ASCII and UTF-8 into it. Comparison
 * folds one code unit at a time through FoldCase, without locale or length changes; MakeUniqueName
 * leaves the test for a taken name to its caller.
 */
#include "model/Text.h"

#include <string>

namespace velqor {
namespace {

// Simple case folding of the scripts the language files use.
char16_t FoldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c < 0x80) {
        return c;
    }
    // Capitals 0x20 below their small letters: Latin-1, Greek and basic Cyrillic, so U+0416
    // becomes U+0436. U+00D7 is the multiplication sign and U+03A2 is unassigned, so both are left
    // out.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c >= 0x400 && c <= 0x40F) {
        return static_cast<char16_t>(c + 0x50);
    }
    // In these ranges a capital has an even code and its small letter follows, as U+0100 and
    // U+0101 do.
    const bool pairedLatin = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
                             (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) ||
                             (c >= 0x1EA0 && c <= 0x1EF9);
    if (pairedLatin && (c % 2) == 0) {
        return static_cast<char16_t>(c + 1);
    }
    return c;
}

} // namespace

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}

// Tries the base cut to maxUnits, then the base with _1, _2 and so on. The loop has no other end,
// so isUsed must turn false for some name.
std::u16string MakeUniqueName(std::u16string_view base, std::size_t maxUnits,
                              const std::function<bool(std::u16string_view)>& isUsed) {
    std::u16string name(base.substr(0, maxUnits));
    for (int k = 1; isUsed(name); ++k) {
        const std::u16string suffix = u"_" + ToUtf16(std::to_string(k));
        // The base gives way to the suffix: with a limit of 99, "_12" leaves 96 units of it.
        const std::size_t room = maxUnits > suffix.size() ? maxUnits - suffix.size() : 0;
        name = std::u16string(base.substr(0, std::min(base.size(), room))) + suffix;
    }
    return name;
}

std::u16string ToUtf16(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string text;
    // Enough for any input, since no sequence yields more units than it has bytes.
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? (lead & 0x1Fu)
                        : length == 3 ? (lead & 0x0Fu)
                                      : (lead & 0x07u);
        // The length is checked against the end first, so the loop never reads past the input.
        bool valid = length != 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past the last plane are malformed too.
        constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0, below the 0x80 a two-byte form must reach, and are refused.
        valid = valid && code >= kShortest[length] && code <= 0x10FFFF &&
                (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            text.push_back(u'\uFFFD');
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // still decoded.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
            text.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code));
        }
        i += static_cast<std::size_t>(length);
    }
    return text;
}

} // namespace velqor
