/*
 * Pins down the text helpers with small tables of input and expected output: prefix comparison,
 * digit filters, number reading and UTF-16 to UTF-8 conversion. The cases concentrate on the
 * edges, such as empty text, non-ASCII digits, overflow and embedded terminators.
 */
#include "ui/text/TextUtilities.h"

#include <gtest/gtest.h>
#include <utility>

namespace velqor {
namespace {

TEST(IsPrefixMatch, ComparesTheShorterLength) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool match;
    };
    // Either argument may be the prefix, and an empty one matches anything because no characters
    // are compared. The closing underscore keeps ms_1_ apart from ms_11_ and ms_10_. Case matters.
    const Case cases[] = {
        {u"ms_1_", u"ms_1_profile_rename", true},
        {u"ms_1_profile_rename", u"ms_1_", true},
        {u"ms_1_", u"ms_11_profile_rename", false},
        {u"ms_1_", u"ms_10_profile_export", false},
        {u"", u"anything", true},
        {u"anything", u"", true},
        {u"MS_1_", u"ms_1_x", false},
        {u"ms_2_", u"ms_2_", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPrefixMatch(QStringView(c.a), QStringView(c.b)), c.match)
            << QString::fromUtf16(c.a).toStdString() << " / "
            << QString::fromUtf16(c.b).toStdString();
    }
}

TEST(FilterDigits, KeepsOnlyDigitsOrSignedDigits) {
    EXPECT_EQ(FilterDigits(u"12a3b"), u"123");
    EXPECT_EQ(FilterDigits(u"ab"), u"");
    EXPECT_EQ(FilterDigits(u"0123456789"), u"0123456789");
    // '/' and ':' are the ASCII neighbours of '0' and '9', and U+0661 is a digit in Unicode but
    // not in ASCII.
    EXPECT_EQ(FilterDigits(u"-1/2:3\u0661 4"), u"1234");
    // A minus is kept wherever it stands, so the result need not be a valid number.
    EXPECT_EQ(FilterSignedDigits(u"-1x2-"), u"-12-");
    EXPECT_EQ(FilterSignedDigits(u"+5,-6"), u"5-6");
}

TEST(FilterDigits, RemovesManyBadCharactersInOnePass) {
    QString text;
    // Every thousandth character is a digit, which leaves 200 of them. Erasing the others one by
    // one would move the tail of the string again and again.
    for (int i = 0; i < 200000; ++i) {
        text += (i % 1000 == 0) ? QLatin1Char('7') : QLatin1Char('x');
    }
    EXPECT_EQ(FilterDigits(text), QString(200, QLatin1Char('7')));
    EXPECT_EQ(FilterSignedDigits(text), QString(200, QLatin1Char('7')));
}

TEST(LeadingInteger, ReadsTheLeadingNumberAndSaturates) {
    // A sign counts only directly before a digit, so "- 5" gives 0. Twenty nines overflow even 64
    // bits, so clamping to a billion after reading the whole number would be too late.
    const std::pair<const char16_t*, long long> cases[] = {
        {u"1234", 1234},
        {u"  -300x", -300},
        {u"+75 dpi", 75},
        {u"12ab34", 12},
        {u"abc", 0},
        {u"", 0},
        {u"- 5", 0},
        {u"\u0661", 0},
        {u"99999999999999999999", 1'000'000'000},
        {u"-99999999999999999999", -1'000'000'000},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingInteger(text), value) << QString::fromUtf16(text).toStdString();
}

TEST(WStringToString, ConvertsUpToTheTerminator) {
    EXPECT_EQ(WStringToString(u"\\\\?\\hid#vid_1d57"), "\\\\?\\hid#vid_1d57");
    // The explicit length keeps the zero inside the view, so it is the conversion that has to stop
    // there.
    EXPECT_EQ(WStringToString(std::u16string_view(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(WStringToString(u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(WStringToString(u""), "");
}

} // namespace
} // namespace velqor
