/*
 * Checks the translated text files against each other and against the code that looks texts up. A
 * small parser reads a file into its keys, its texts and an error string, and the tests look at
 * the error before they trust the rest. The English file is the reference: the others need the
 * same keys with the same format tokens, and it must itself hold the keys used for key names and
 * function labels.
 */
#include "model/FunctionCodes.h"
#include "ui/keys/KeyNames.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velqor {
namespace {

// One entry per file. The second name is the language's name in its own language, which the root
// element of the file has to carry.
struct LanguageFile {
    const char* file;
    const char* ownName;
};

// In the order of the language ids 1…10.
// clang-format off
constexpr LanguageFile kLanguageFiles[] = {
    {"CN.xml", "简体中文"},
    {"EN.xml", "English"},
    {"YUENAN.xml", "Tiếng Việt"},
    {"RU.xml", "Русский"},
    {"DE.xml", "Deutsch"},
    {"FR.xml", "Français"},
    {"ES.xml", "Español"},
    {"IT.xml", "Italiano"},
    {"PT.xml", "Português"},
    {"JP.xml", "日本語"},
};
// clang-format on

void PrintTo(const LanguageFile& language, std::ostream* os) {
    *os << language.file;
}

// The keys are kept in a list beside the hash because the hash holds one text per key: a repeated
// key would vanish there, and the later text would replace the earlier one.
struct ParsedLanguage {
    QString error; // empty when the file is well-formed and shaped as a language file
    QString name;
    QList<QString> keys; // in file order, duplicates included
    QHash<QString, QString> texts;
};

// Reports problems in the error field instead of failing a test itself. On an early return the
// other fields hold only what was read so far, so callers have to check the error first.
ParsedLanguage Parse(const char* file) {
    ParsedLanguage parsed;
    QFile f(QStringLiteral(VELQOR_RES_DIR "/lan/") + QString::fromUtf8(file));
    if (!f.open(QIODevice::ReadOnly)) {
        parsed.error = QStringLiteral("cannot be opened");
        return parsed;
    }
    QXmlStreamReader xml(&f);
    if (!xml.readNextStartElement() || xml.name() != u"Language") {
        parsed.error = QStringLiteral("the root element is not <Language>");
        return parsed;
    }
    parsed.name = xml.attributes().value(QLatin1String("name")).toString();
    // Visits the direct children of the root. The loop ends at the closing root tag but also at a
    // syntax error, which is why the error is checked after it.
    while (xml.readNextStartElement()) {
        if (xml.name() != u"Text") {
            parsed.error = QStringLiteral("unexpected element <%1>").arg(xml.name());
            return parsed;
        }
        // The attributes have to be read first, since reading the text moves the reader on to the
        // end tag. That call accepts no child elements, so markup inside a text must be escaped in
        // the file.
        const QString key = xml.attributes().value(QLatin1String("key")).toString();
        const QString text = xml.readElementText();
        parsed.keys.append(key);
        parsed.texts.insert(key, text);
    }
    // Without this check a file broken halfway would look like a valid one with fewer keys.
    if (xml.hasError()) {
        parsed.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    }
    return parsed;
}

const ParsedLanguage& English() {
    // Parsed once and shared. A failed parse is kept as well, so each test that uses it asserts on
    // its error first.
    static const ParsedLanguage english = Parse("EN.xml");
    return english;
}

// printf conversions and the renderer's markup tags, in the order they appear.
QStringList FormatTokenList(const QString& text) {
    // A conversion is a percent sign with optional flags, width and precision, ended by a letter
    // or a second percent sign. A tag is f or c, opening or closing, and after the letter only
    // white space with arguments or the closing bracket may follow, so longer tag names do not
    // match.
    static const QRegularExpression token(
        QStringLiteral(R"(%[-+ #0]*\d*(?:\.\d+)?[a-zA-Z%]|</?[fc](?:\s[^>]*)?>)"));
    QStringList tokens;
    for (const QRegularExpressionMatch& match : token.globalMatch(text)) {
        tokens.append(match.captured());
    }
    return tokens;
}

std::string FormatTokens(const QString& text) {
    // Joined into one string so that a failure prints both sequences in full. The order counts:
    // printf takes its arguments by position, so a translation that swaps %s and %d must fail.
    return FormatTokenList(text).join(u' ').toStdString();
}

class LanguageFileTest : public testing::TestWithParam<LanguageFile> {};

TEST_P(LanguageFileTest, WellFormedWithUniqueFilledKeys) {
    const ParsedLanguage parsed = Parse(GetParam().file);
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.name, QString::fromUtf8(GetParam().ownName));
    // Grows along with the list, so a key is reported at its second appearance.
    QSet<QString> seen;
    for (const QString& key : parsed.keys) {
        EXPECT_FALSE(key.isEmpty()) << "<Text> without a key";
        EXPECT_FALSE(seen.contains(key)) << "twice: " << key.toStdString();
        seen.insert(key);
        // A text of nothing but white space counts as empty.
        EXPECT_FALSE(parsed.texts.value(key).trimmed().isEmpty()) << key.toStdString();
    }
    // This text has to be identical in all languages, so it is compared with a fixed value and not
    // with the English file.
    EXPECT_EQ(parsed.texts.value(QStringLiteral("mouse_name_text")), u"VELQOR STUDIO");
}

// Compares in both directions: English keys have to exist in the translation, and the translation
// may not add keys of its own. The English file goes through the same test and is compared with
// itself.
TEST_P(LanguageFileTest, MatchesEnglishKeysAndFormats) {
    const ParsedLanguage parsed = Parse(GetParam().file);
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    // With an unreadable English file the first loop would have nothing to compare and would pass
    // silently.
    ASSERT_TRUE(English().error.isEmpty()) << English().error.toStdString();
    for (auto it = English().texts.begin(); it != English().texts.end(); ++it) {
        const auto translated = parsed.texts.constFind(it.key());
        if (translated == parsed.texts.constEnd()) {
            ADD_FAILURE() << "missing " << it.key().toStdString();
            // Goes on after a gap, so one run lists all of them.
            continue;
        }
        EXPECT_EQ(FormatTokens(*translated), FormatTokens(it.value())) << it.key().toStdString();
    }
    for (const QString& key : parsed.keys) {
        EXPECT_TRUE(English().texts.contains(key)) << "not in English: " << key.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageFileTest, testing::ValuesIn(kLanguageFiles),
    [](const testing::TestParamInfo<LanguageFile>& info) {
        // Cuts the name at the first dot, "CN.xml" to "CN", as a dot is not allowed in a test
        // name.
        return QString::fromLatin1(info.param.file).section(u'.', 0, 0).toStdString();
    });

TEST(LanguageFiles, EnglishHasEveryKeyTheCodeLooksUp) {
    ASSERT_TRUE(English().error.isEmpty()) << English().error.toStdString();
    // Tries all 256 byte values through both lookups. Codes without a text key return an empty
    // string and are skipped.
    for (int code = 0; code <= 255; ++code) {
        for (const QString& key : {VirtualKeyTextKey(code), HidUsageTextKey(code)}) {
            if (!key.isEmpty()) {
                EXPECT_TRUE(English().texts.contains(key)) << code << " " << key.toStdString();
            }
        }
    }
    for (const FunctionCodeInfo& function : FunctionCodeVocabulary()) {
        // The label is given as data and length, so the length is passed on and no terminating
        // zero is relied on.
        const QString key = QString::fromUtf8(function.labelKey.data(),
                                              static_cast<qsizetype>(function.labelKey.size()));
        if (!key.isEmpty()) {
            EXPECT_TRUE(English().texts.contains(key))
                << int{function.code} << " " << key.toStdString();
        }
    }
}

// Tests the pattern itself, since one that matched nothing would make the comparison of
// translations pass for any text. In the first text, "%02d%%" has to split into "%02d" and "%%".
TEST(LanguageFiles, FormatTokensFindConversionsAndMarkup) {
    EXPECT_EQ(FormatTokens(QStringLiteral("X: </f 1601><c #E37004>%s</c></f> %02d%% %.3f")),
              "</f 1601> <c #E37004> %s </c> </f> %02d %% %.3f");
    // The bracket is followed by a space and the percent sign by the end of the text, so neither
    // is a token.
    EXPECT_EQ(FormatTokens(QStringLiteral("Kana/Roma < 100%")), "");
}

} // namespace
} // namespace velqor
