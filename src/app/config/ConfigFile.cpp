/*
 * Keeps the program's integer settings in an INI file in the data folder. Each save method passes
 * its key to one shared write step, which stores the number as text and, on failure, reports the
 * file's path and returns false.
 */
#include "app/config/ConfigFile.h"

#include "model/FileIo.h"
#include "platform/win/Folders.h"

#include <QFile>

namespace velqor {

namespace {
const QString kSection = QStringLiteral("SETTING");
// Octal: only the file's owner may read or write it.
constexpr mode_t kConfigMode = 0600;
} // namespace

QString ConfigFilePath() {
    return win::GetDataDirectory() + QStringLiteral("CONFIG.ini");
}

ConfigFile::ConfigFile()
    : file_(ConfigFilePath(), kConfigMode) {
    // file_ is initialised before this body runs, so its path is available here.
    RemoveStaleTemporaries(QFile::encodeName(file_.Path()).toStdString());
}

int ConfigFile::ReadSetting(const QString& key) {
    return file_.GetInt(kSection, key, -1);
}

bool ConfigFile::Write(const QString& key, int value) {
    if (!file_.SetString(kSection, key, QString::number(value))) {
        ReportSaveFailure(QFile::encodeName(file_.Path()).toStdString());
        return false;
    }
    return true;
}

bool ConfigFile::SaveLanguageId(int languageId) {
    return Write(QStringLiteral("lanId"), languageId);
}

bool ConfigFile::SaveStartup(int on) {
    return Write(QStringLiteral("Startup"), on);
}

bool ConfigFile::SaveFeedback(int on) {
    return Write(QStringLiteral("Feedback"), on);
}

bool ConfigFile::SaveLowPower(int on) {
    return Write(QStringLiteral("LowPower"), on);
}

} // namespace velqor
