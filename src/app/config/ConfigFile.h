#pragma once

// "CONFIG.ini" in the data folder: section "SETTING" with "lanId", "Startup", "Feedback" and
// "LowPower", integers written with "%d" and read with -1 for a missing key.

#include <QString>

namespace velqor {

QString ConfigFilePath();
int ReadSetting(const QString& key);

void SaveLanguageId(int languageId);
void SaveStartup(int on);
void SaveFeedback(int on);
void SaveLowPower(int on);

} // namespace velqor
