#include "app/config/ConfigFile.h"

#include "platform/win/Folders.h"
#include "platform/win/IniFile.h"

namespace velqor {

namespace {
const QString kSection = QStringLiteral("SETTING");

void Write(const QString& key, int value) {
    win::WritePrivateProfileString(kSection, key, QString::number(value), ConfigFilePath());
}
} // namespace

QString ConfigFilePath() {
    return win::GetDataDirectory() + QStringLiteral("CONFIG.ini");
}

int ReadSetting(const QString& key) {
    return win::GetPrivateProfileInt(kSection, key, -1, ConfigFilePath());
}

void SaveLanguageId(int languageId) {
    Write(QStringLiteral("lanId"), languageId);
}

void SaveStartup(int on) {
    Write(QStringLiteral("Startup"), on);
}

void SaveFeedback(int on) {
    Write(QStringLiteral("Feedback"), on);
}

void SaveLowPower(int on) {
    Write(QStringLiteral("LowPower"), on);
}

} // namespace velqor
