#pragma once

// "CONFIG.ini" in the data folder: section "SETTING" with "lanId", "Startup", "Feedback" and
// "LowPower", integers written with "%d" and read with -1 for a missing key. The file is read
// once, when the first setting is asked for, and written at once on every change.

#include "platform/win/IniFile.h"

#include <QString>

namespace velqor {

QString ConfigFilePath();

class ConfigFile {
public:
    // Removes the temporaries of saves an earlier process left.
    ConfigFile();

    int ReadSetting(const QString& key);

    // Each false (logged) when the file could not be written.
    bool SaveLanguageId(int languageId);
    bool SaveStartup(int on);
    bool SaveFeedback(int on);
    bool SaveLowPower(int on);

private:
    bool Write(const QString& key, int value);

    win::IniFile file_;
};

} // namespace velqor
