/*
 * Creates an empty executable called tool and a desktop entry for it in a temporary folder, then
 * checks which name LookUpProgram reports. Each table row varies the Exec line or adds a key.
 * "Tool" means that the entry was matched, while "tool" is the program's file name, expected when
 * the entry does not apply.
 */
#include "ui/image/ProgramIcon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velqor {
namespace {

struct EntryCase {
    const char* what;
    const char* exec; // %1: the program's path, %2: its folder
    const char* extra;
    const char* name; // the name the program shows
};

class DesktopEntries : public testing::TestWithParam<EntryCase> {};

TEST_P(DesktopEntries, NameTheProgramTheyStart) {
    QTemporaryDir folder;
    // The entry lies one level below the folder given to the lookup, so the search has to descend
    // into subfolders.
    QDir(folder.path()).mkpath(QStringLiteral("apps/sub"));
    const QString program = folder.filePath(QStringLiteral("tool"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PATH belongs to the whole process, so it is put back right after the lookup. Meanwhile it
    // holds just the temporary folder, where the bare name "tool" can be found.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.path().toUtf8());
    QFile entry(folder.filePath(QStringLiteral("apps/sub/tool.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The action group comes first with a different Name, so a reader that ignores group headers
    // would report "Wrong". The inner arg() fills the Exec template, and %U stays as it is because
    // it is no numbered marker.
    entry.write(QStringLiteral("[Desktop Action x]\nName=Wrong\n[Desktop Entry]\nName=Tool\n"
                               "Exec=%1\n%2\n")
                    .arg(QString::fromLatin1(GetParam().exec).arg(program, folder.path()),
                         QLatin1String(GetParam().extra))
                    .toUtf8());
    // Closing writes out the buffered text before the lookup reads the entry.
    entry.close();
    const ProgramLook look = LookUpProgram(program, 16, {folder.filePath(QStringLiteral("apps"))});
    qputenv("PATH", path);
    EXPECT_EQ(look.name, QLatin1String(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Table, DesktopEntries,
                         testing::Values(EntryCase{"plain path", "%1 %U", "", "Tool"},
                                         EntryCase{"quoted path", "\"%1\" --new", "", "Tool"},
                                         EntryCase{"after env", "env A=1 B=2 %1", "", "Tool"},
                                         EntryCase{"name on the search path", "tool", "", "Tool"},
                                         EntryCase{"another program", "%2/other", "", "tool"},
                                         EntryCase{"hidden entry", "%1", "NoDisplay=true", "tool"}),
                         [](const testing::TestParamInfo<EntryCase>& info) {
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "plain path" becomes "plain_path". The results must stay distinct,
                             // as duplicate test names are rejected.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
} // namespace velqor
