/*
 * Maps language ids to files and system locales to ids through one table. A row's position is its
 * identity: id 1 is row 0, and both lookups convert by one.
 */
#include "ui/text/Languages.h"

#include <array>

namespace velqor {

namespace {

struct LanguageRow {
    const char* file;
    QLocale::Language language;
    QLocale::Territory territory;
};

// Ids are stored in the settings, so moving a row would change the meaning of saved choices. A new
// row also needs a higher kLanguageCount.
constexpr std::array<LanguageRow, kLanguageCount> kLanguages{{
    {"lan/CN.xml", QLocale::Chinese, QLocale::China},
    {"lan/EN.xml", QLocale::English, QLocale::UnitedStates},
    {"lan/YUENAN.xml", QLocale::Vietnamese, QLocale::Vietnam},
    {"lan/RU.xml", QLocale::Russian, QLocale::Russia},
    {"lan/DE.xml", QLocale::German, QLocale::Germany},
    {"lan/FR.xml", QLocale::French, QLocale::France},
    {"lan/ES.xml", QLocale::Spanish, QLocale::Spain},
    {"lan/IT.xml", QLocale::Italian, QLocale::Italy},
    {"lan/PT.xml", QLocale::Portuguese, QLocale::Portugal},
    {"lan/JP.xml", QLocale::Japanese, QLocale::Japan},
}};

} // namespace

bool IsLanguageId(int languageId) {
    return languageId >= 1 && languageId <= kLanguageCount;
}

QString LanguageFile(int languageId) {
    // Id 4 reads index 3, "lan/RU.xml"; 0 or 11 becomes 2 before the table is indexed.
    const int id = IsLanguageId(languageId) ? languageId : kEnglishLanguageId;
    return QLatin1String(kLanguages[static_cast<std::size_t>(id - 1)].file);
}

int LanguageIdForLocale(const QLocale& locale) {
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        const LanguageRow& row = kLanguages[i];
        // Simplified Chinese of China only; a traditional script falls to English.
        const bool scriptFits = row.language != QLocale::Chinese ||
                                locale.script() != QLocale::TraditionalChineseScript;
        // Language and territory must both match, so de_AT finds no row and gives 2.
        if (locale.language() == row.language && locale.territory() == row.territory && scriptFits)
            return static_cast<int>(i) + 1;
    }
    return kEnglishLanguageId;
}

} // namespace velqor
