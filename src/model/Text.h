#pragma once

// Helpers for the fixed UTF-16 text fields of the records.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velqor {

// The field's text up to its first 0, or the whole field when it has none.
template <std::size_t N>
std::u16string_view TextOf(const char16_t (&field)[N]) {
    const char16_t* end = std::find(field, field + N, u'\0');
    return {field, static_cast<std::size_t>(end - field)};
}

// Writes at most N - 1 units of text and zero-fills the rest of the field.
template <std::size_t N>
void SetText(char16_t (&field)[N], std::u16string_view text) {
    const std::size_t count = std::min(text.size(), N - 1);
    std::copy_n(text.data(), count, field);
    std::fill(field + count, field + N, u'\0');
}

// Makes sure the field ends in a 0 inside itself.
template <std::size_t N>
void TerminateText(char16_t (&field)[N]) {
    field[N - 1] = u'\0';
}

// Compares two names without regard to letter case.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// The first of base, "base_1", "base_2", ... that isUsed rejects, at most maxUnits long: a base
// that would push its suffix past maxUnits is shortened so that the suffix fits.
std::u16string MakeUniqueName(std::u16string_view base, std::size_t maxUnits,
                              const std::function<bool(std::u16string_view)>& isUsed);

std::u16string ToUtf16(std::string_view ascii);

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view utf8);

} // namespace velqor
