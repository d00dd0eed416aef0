/*
 * Works out where the program's files live, starting from the /proc/self/exe link. Resources and
 * data are looked for beside the executable first, with an installed or a per-user place to fall
 * back on, and the picture folder follows from the data folder. Nothing is cached: each call looks
 * again, and asking for the data or picture folder can create it.
 */
#include "platform/win/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace velqor::win {

namespace {

QString WithSlash(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    // cleanPath drops a trailing slash except on the root, so the test keeps "/" from becoming
    // "//".
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

// The path comes back whether or not the folder could be made, so a failure first shows when the
// caller uses it.
QString Made(const QString& path) {
    QDir().mkpath(path);
    return WithSlash(path);
}

bool IsWritableFolder(const QString& path) {
    // Creating files in a folder takes search permission as well as write permission.
    return QFileInfo(path).isDir() &&
           ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

QString XdgDataHome() {
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative paths are invalid there and ignored.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.local/share");
}

} // namespace

QString GetExePath() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QFile::decodeName(exe.c_str());
}

QString GetExeDirectory() {
    const QString exe = GetExePath();
    return exe.isEmpty() ? QString() : WithSlash(QFileInfo(exe).path());
}

QString GetResourceDirectory() {
    const QString beside = GetExeDirectory() + QStringLiteral("res/");
    if (QFileInfo(beside).isDir()) {
        return beside;
    }
    return QStringLiteral(VELQOR_INSTALL_DATADIR "/velqor-studio/res/");
}

QString GetDataDirectory() {
    return DataDirectoryFor(GetExeDirectory());
}

QString DataDirectoryFor(const QString& exeDirectory) {
    const QString overridden = qEnvironmentVariable("VELQOR_DATA_DIR");
    if (!overridden.isEmpty()) {
        return Made(overridden);
    }
    const QString beside = exeDirectory + QStringLiteral("Data");
    const QFileInfo info(beside);
    // An existing folder only has to be writable. Otherwise one is made, provided nothing holds
    // the name: a plain file, or a dangling link that exists() reports as missing, leads to the
    // per-user folder instead.
    const bool usable = info.isDir() ? IsWritableFolder(beside)
                                     : !info.exists() && !info.isSymLink() &&
                                           QDir().mkdir(beside) && IsWritableFolder(beside);
    if (usable) {
        return WithSlash(beside);
    }
    return Made(XdgDataHome() + QStringLiteral("/velqor-studio/Data"));
}

QString GetPictureDirectory() {
    QDir data(GetDataDirectory());
    // Cleaning removes the ".." from the text: /opt/app/Data/ gives /opt/app/pic.
    const QString picture = QDir::cleanPath(data.absoluteFilePath(QStringLiteral("../pic")));
    QDir().mkpath(picture);
    return picture;
}

} // namespace velqor::win
