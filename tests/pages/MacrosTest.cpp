/*
 * Tests how the macro library, the macro buttons of the profiles and their two files stay in step.
 * A test usually writes "macro.data" and "pro.data" first, then opens the page, changes the
 * library or imports a profile, and posts the message that tells the page about it. The results
 * are read from copies of the profile records and from the files. The files must be stored before
 * OpenPage, since the page loads them at start, and model must be set before either, because the
 * record layouts depend on it.
 */
#include "model/FunctionCodes.h"
#include "model/MacroLibrary.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileStorage.h"
#include "pages/PageFixture.h"

#include <QDir>
#include <cstring>

namespace velqor::test {
namespace {

// One button to bind: slot is its index in the record's keys, and directory and name are how the
// button refers to its macro. With actions left at 0 the button holds no macro steps of its own.
struct Binding {
    std::size_t slot;
    std::uint8_t code;
    const char16_t* directory;
    const char16_t* name;
    std::uint16_t actions = 0;
};

class MacrosTest : public PageTest {
protected:
    const ModelDescriptor& Descriptor() const { return Model(model); }
    std::filesystem::path DataFolder() const { return data.path().toStdString(); }
    MacroPageUI* MacroPage() { return Get<MacroPageUI>(Name("macro")); }
    KeysPageUI* KeysPage() { return Get<KeysPageUI>(Name("keys")); }
    // Looks the list up through the page on each call, so it still gives the right library after
    // Restart. A reference kept from before would not.
    MacroLibrary& Library() { return *MacroPage()->macroList; }

    std::unique_ptr<MacroEntry> Entry(std::u16string_view directory, std::u16string_view name,
                                      std::int32_t actions = 0) {
        auto entry = std::make_unique<MacroEntry>(Descriptor());
        entry->SetDirectory(directory);
        entry->SetName(name);
        // An empty name is what makes a record a directory; the same rule decides in StoreLibrary
        // whether it gets actions.
        entry->IsDirectory() = name.empty() ? 1 : 0;
        entry->ActionCount() = actions;
        // Byte 1 of each action gets a value of its own: action 0 has 0x04, action 1 has 0x05 at
        // offset actionSize + 1. The rest of the action stays as the entry was created.
        for (std::int32_t i = 0; i < actions; ++i)
            entry->ActionBytes()[static_cast<std::size_t>(i) * Descriptor().actionSize + 1] =
                static_cast<std::uint8_t>(0x04 + i);
        return entry;
    }
    // "macro.data" before the program starts.
    void StoreLibrary(const std::vector<std::pair<const char16_t*, const char16_t*>>& records) {
        MacroLibrary library;
        for (const auto& [directory, name] : records)
            library.push_back(Entry(directory, name, *name ? 2 : 0));
        ASSERT_TRUE(SaveMacroData(Descriptor(), DataFolder(), library));
    }
    void Bind(ProfileRecord& record, const std::vector<Binding>& bindings) {
        // The record type differs from model to model, so the bound fields are reached through a
        // generic visitor. macroIndex is not touched, which leaves the index for the program to
        // work out from the names.
        record.Visit([&](auto& p) {
            for (const Binding& b : bindings) {
                auto& key = p.keys[b.slot];
                key.functionCode = b.code;
                // A recognisable value: a later test checks that a changed macro does not
                // overwrite it.
                key.loopCount = 4;
                key.actionCount = b.actions;
                key.actions[0].code = 0x2C;
                SetText(key.macroDirectory, b.directory);
                SetText(key.macroName, b.name);
            }
        });
    }
    // "pro.data" of one profile with bound buttons, before the program starts.
    void StoreProfile(const std::vector<Binding>& bindings) {
        ProfileList profiles;
        ProfileFileHeader header(Descriptor());
        // CreateDefaultProfile puts the record into profiles and returns a reference to it, so the
        // bindings made here are part of what is saved next.
        Bind(CreateDefaultProfile(Descriptor(), profiles, u"Profile"), bindings);
        ASSERT_TRUE(SaveProfileData(Descriptor(), DataFolder(), profiles, header));
    }
    template <class F>
    auto Key(const ProfileRecord& record, std::size_t slot, F&& f) {
        return record.Visit([&](const auto& p) { return f(p.keys[slot]); });
    }
    std::int32_t MacroIndex(int profile, std::size_t slot) {
        return Key(*Page().ProfileCopy(profile), slot,
                   [](const auto& key) { return key.macroIndex; });
    }
    std::u16string MacroName(int profile, std::size_t slot) {
        // The copied record lives only until the end of this statement, so the text is made into a
        // string of its own before the record goes.
        return std::u16string(Key(*Page().ProfileCopy(profile), slot,
                                  [](const auto& key) { return TextOf(key.macroName); }));
    }
    std::vector<std::u16string> LibraryNames() {
        std::vector<std::u16string> names;
        // Keeps the library's order, so the position of a name in the result is also the
        // macroIndex of its entry.
        for (const auto& entry : Library())
            names.emplace_back(entry->IsDirectoryRecord() ? entry->Directory() : entry->Name());
        return names;
    }
    QByteArray StoredMacros() const {
        QFile file(data.filePath(QStringLiteral("ms_%1/macro.data").arg(model)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The first profile as "pro.data" holds it.
    QByteArray StoredFirstProfile() const {
        // Skips the file header and takes one record. A missing or short file gives fewer bytes
        // than recordSize.
        return StoredProfiles().mid(static_cast<qsizetype>(Descriptor().fileHeaderSize),
                                    static_cast<qsizetype>(Descriptor().recordSize));
    }
    void PostPageMessage(int offset) { Post(Descriptor().MessageId(offset)); }
};

TEST_F(MacrosTest, TheLibraryIsLoadedAndItsDirectoriesListedAtStart) {
    model = 9;
    // "X" occurs only as the directory of a macro and has no record of its own, so the directory
    // lists below leave it out while the library still counts four entries.
    StoreLibrary({{u"FPS", u""}, {u"RPG", u""}, {u"FPS", u"Combo"}, {u"X", u"Heal"}});
    OpenPage(9);
    ASSERT_NE(MacroPage(), nullptr);
    ASSERT_NE(KeysPage(), nullptr);
    EXPECT_EQ(Library().size(), 4u);
    EXPECT_EQ(MacroPage()->directoryNames, QStringList({"FPS", "RPG"}));
    EXPECT_EQ(KeysPage()->directoryNames, QStringList({"FPS", "RPG"}));
    EXPECT_EQ(KeysPage()->macroList, &Library());
}

TEST_F(MacrosTest, AnImportedProfileBringsItsMacrosUnderUniqueNamesAndStaysBound) {
    model = 9;
    StoreLibrary({{u"FPS", u""}, {u"FPS", u"Combo"}});
    OpenPage(9);
    auto exported = Page().ProfileCopy(0);
    // Bound on a copy, so profile 0 itself keeps no macro buttons and can serve as the plain
    // profile further down.
    Bind(*exported, {{3, FN_MACRO, u"Old", u"Combo", 2},
                     {7, FN_MACRO, u"Old", u"combo", 1},
                     {9, FN_LEFT_MACRO, u"Old", u"Other"}});
    chosenFile = data.filePath(QStringLiteral("bound.pro"));
    QFile file(chosenFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(exported->Bytes().data()),
               static_cast<qsizetype>(exported->Size()));
    file.close();
    ASSERT_TRUE(ClickInPanel(Name("btn_import_profile")));

    // Names are unique without regard to case. "Combo" is taken, so slot 3 brings "Combo_1"; for
    // slot 7 both "combo" and "combo_1" clash, which leaves "combo_2"; "Other" is free. The new
    // entries follow the old ones at indexes 2, 3 and 4.
    const std::vector<std::u16string> expected{u"FPS", u"Combo", u"Combo_1", u"combo_2", u"Other"};
    EXPECT_EQ(LibraryNames(), expected);
    EXPECT_EQ(static_cast<std::size_t>(StoredMacros().size()), 5 * Descriptor().macroRecordSize);
    const MacroEntry& first = *Library()[2];
    // The button's directory "Old" is not taken over: the imported macro belongs to no directory.
    // Its actions come from the button, hence the 0x2C that Bind wrote.
    EXPECT_EQ(first.Directory(), u"");
    EXPECT_EQ(first.ActionCount(), 2);
    EXPECT_EQ(first.ActionBytes()[1], 0x2C);
    EXPECT_EQ(MacroName(1, 7), u"combo_2");
    EXPECT_EQ(MacroIndex(1, 9), 4);

    Restart();
    EXPECT_EQ(LibraryNames(), expected);
    // A later change of the library finds every imported button's macro.
    PostPageMessage(page_message::WM_MACRO_LIST_CHANGED);
    EXPECT_EQ(MacroIndex(1, 3), 2);
    EXPECT_EQ(MacroIndex(1, 7), 3);
    EXPECT_EQ(MacroIndex(1, 9), 4);
    // The message looks the macros up again but must keep the kind of binding; FN_LEFT_MACRO may
    // not turn into FN_MACRO.
    EXPECT_EQ(Key(*Page().ProfileCopy(1), 9, [](const auto& key) { return key.functionCode; }),
              FN_LEFT_MACRO);

    // A profile without macro buttons leaves "macro.data" alone.
    QFile::remove(data.filePath(QStringLiteral("ms_9/macro.data")));
    // Opening for writing empties "bound.pro", and chosenFile still names it, so the second import
    // reads only the plain profile.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    auto plain = Page().ProfileCopy(0);
    file.write(reinterpret_cast<const char*>(plain->Bytes().data()),
               static_cast<qsizetype>(plain->Size()));
    file.close();
    ASSERT_TRUE(ClickInPanel(Name("btn_import_profile")));
    EXPECT_EQ(Page().ProfileCount(), 3);
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("ms_9/macro.data"))));
}

TEST_F(MacrosTest, ANewListResetsTheButtonsOfADeletedMacroAndSavesAtOnce) {
    model = 9;
    StoreLibrary({{u"FPS", u""}, {u"FPS", u"Combo"}, {u"FPS", u"Heal"}});
    // Slot 6 spells its macro differently from the library, so it stays bound only if the lookup
    // ignores case. It then takes over the library's spelling, "Heal".
    StoreProfile({{4, FN_MACRO, u"FPS", u"Combo"}, {6, FN_MACRO, u"fps", u"HEAL"}});
    OpenPage(9);
    // Removing index 1 moves "Heal" from 2 to 1. The button of "Combo" finds no entry any more and
    // falls back to its default function with index -1 and an empty name.
    Library().erase(Library().begin() + 1);
    PostPageMessage(page_message::WM_MACRO_LIST_CHANGED);

    const auto current = Page().ProfileCopy(0);
    Key(*current, 4, [&](const auto& key) {
        EXPECT_EQ(key.functionCode, Descriptor().defaults.keyFunctions[4]);
        EXPECT_EQ(key.macroIndex, -1);
        EXPECT_EQ(TextOf(key.macroName), u"");
    });
    EXPECT_EQ(MacroIndex(0, 6), 1);
    EXPECT_EQ(MacroName(0, 6), u"Heal");
    const QByteArray stored = StoredFirstProfile();
    EXPECT_EQ(0, std::memcmp(stored.constData(), current->Bytes().data(), current->Size()))
        << "pro.data is written at once";
}

TEST_F(MacrosTest, AChangedMacroReachesTheButtonsOfTheCurrentProfileThroughAnApply) {
    model = 9;
    StoreLibrary({{u"FPS", u""}, {u"FPS", u"Combo"}});
    // Stored with an action count of 0, so the 3 expected later can only come from the library
    // entry.
    StoreProfile({{2, FN_MACRO, u"FPS", u"Combo"}});
    OpenPage(9);
    const QByteArray before = StoredFirstProfile();
    Library()[1]->ActionCount() = 3;
    // The third action, index 2, lies just behind the two that StoreLibrary filled, so raising the
    // count without writing it would leave it unset.
    Library()[1]->ActionBytes()[2 * Descriptor().actionSize + 1] = 0x1E;
    PostPageMessage(page_message::WM_MACRO_CHANGED);
    EXPECT_EQ(Key(*Page().ProfileCopy(0), 2, [](const auto& key) { return key.actionCount; }), 3);

    // No mouse takes the apply; the device thread still saves when it drops it.
    Restart();
    EXPECT_NE(StoredFirstProfile(), before);
    Key(*Page().ProfileCopy(0), 2, [](const auto& key) {
        EXPECT_EQ(key.actionCount, 3);
        EXPECT_EQ(key.actions[2].code, 0x1E);
        EXPECT_EQ(key.loopCount, 4) << "the button's own loop count stays";
    });
}

TEST_F(MacrosTest, TheMacroMenuExportsTheOpenMacroAndHandsTheRestToTheMacroPage) {
    model = 11;
    StoreLibrary({{u"FPS", u""}, {u"FPS", u"Combo"}});
    OpenPage(11);
    chosenFile = data.filePath(QStringLiteral("combo.macro"));
    // A file name is already waiting, so an export that did ask for one would leave both a request
    // and a file behind.
    Menu("macro_export");
    EXPECT_TRUE(lastRequest.filterName.isEmpty()) << "no dialog without an open macro";
    EXPECT_FALSE(QFile::exists(chosenFile));

    // With no directory chosen and no macro open, the other items that act on a selection do
    // nothing.
    for (const char* item :
         {"macro_delete", "macro_rename", "macro_dir_rename", "macro_dir_export"})
        Menu(item);
    EXPECT_EQ(LibraryNames(), (std::vector<std::u16string>{u"FPS", u"Combo"}));
    EXPECT_TRUE(lastRequest.filterName.isEmpty());

    // Opens the macro by hand. openMacro only points to the entry; the library goes on owning it.
    MacroPage()->openMacro = Library()[1].get();
    Menu("macro_export");
    EXPECT_TRUE(lastRequest.save);
    EXPECT_EQ(lastRequest.filterName, "Macro File");
    EXPECT_EQ(lastRequest.defaultExtension, "macro");
    // Canonical paths on both sides, so a symbolic link in the temporary folder's path makes no
    // difference.
    EXPECT_EQ(QDir(lastRequest.initialFolder).canonicalPath(), QDir(data.path()).canonicalPath());
    QFile file(chosenFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An exported macro is one bare record without a header. The size has to be right before
    // memcmp reads that many bytes from the library entry.
    ASSERT_EQ(static_cast<std::size_t>(bytes.size()), Descriptor().macroRecordSize);
    EXPECT_EQ(0, std::memcmp(bytes.constData(), Library()[1]->Bytes().data(), bytes.size()));
}

} // namespace
} // namespace velqor::test
