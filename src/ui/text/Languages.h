#pragma once

// The ten interface languages: ids 1 … 10 as "CONFIG.ini" stores them, their files under the
// resource folder, and the id a system locale starts with.

#include <QLocale>
#include <QString>

namespace velqor {

inline constexpr int kLanguageCount = 10;
inline constexpr int kEnglishLanguageId = 2;

// "lan/RU.xml" for 4; the English file for an id outside 1 … 10.
QString LanguageFile(int languageId);
bool IsLanguageId(int languageId);

// By language and country as a whole: ru_RU gives 4, pt_BR or fr_CA give English.
int LanguageIdForLocale(const QLocale& locale);

} // namespace velqor
