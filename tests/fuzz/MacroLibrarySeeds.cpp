// The seed corpus of macro_library_fuzz: for a model of each record size, a "macro.data" of two
// directories and their macros, short and full.

#include "FuzzSeeds.h"
#include "model/MacroLibrary.h"
#include "model/ModelTable.h"

#include <string>

namespace {

using namespace velqor;

// A directory is a record of its own, marked by the flag and given no macro name here.
MacroEntry Directory(const ModelDescriptor& model, std::u16string_view name) {
    MacroEntry entry(model);
    entry.SetDirectory(name);
    entry.IsDirectory() = 1;
    return entry;
}

// The loop writes one step per count without a bounds check, so actions must not exceed
// kMacroActionCount, the length of the full macro below.
MacroEntry Macro(const ModelDescriptor& model, std::u16string_view directory,
                 std::u16string_view name, std::int32_t actions) {
    MacroEntry entry(model);
    entry.SetDirectory(directory);
    entry.SetName(name);
    entry.ActionCount() = actions;
    entry.Visit([actions](auto& record) {
        for (std::int32_t i = 0; i < actions; ++i) {
            auto& action = record.actions[i];
            action.kind = static_cast<std::uint8_t>(i % 3);
            // Codes of the other kinds cycle through 0xF1 to 0xF5, so 0xF6 appears on moves alone.
            action.code =
                action.kind == ACTION_MOVE ? 0xF6 : static_cast<std::uint8_t>(0xF1 + i % 5);
            // Delays grow with the step, so each step of the short macros differs: the last of 40
            // has 25 * 39 = 975.
            action.delay = static_cast<std::uint16_t>(25 * i);
            action.y = action.kind == ACTION_MOVE ? -i : 0;
        }
    });
    return entry;
}

} // namespace

int main(int argc, char* argv[]) {
    return fuzz::MakeSeeds(argc, argv, [](const std::filesystem::path& folder) {
        bool written = true;
        for (const int number : {9, 11}) {
            const ModelDescriptor& model = *ModelByNumber(number);
            const MacroEntry library[] = {
                Directory(model, u"FPS"),
                Macro(model, u"FPS", u"Combo", 40),
                Macro(model, u"FPS", u"Heal", static_cast<std::int32_t>(kMacroActionCount)),
                Directory(model, u"Work"),
                Macro(model, u"Work", u"Copy", 4),
            };
            // The fuzz target uses this byte, modulo the model count, as an index into
            // kModelTable. Model 9 gets 8, so the seed fits its record size only while the table
            // is in number order.
            fuzz::Bytes file{static_cast<std::uint8_t>(number - 1)};
            for (const MacroEntry& entry : library) {
                fuzz::Append(file, entry.Bytes());
            }
            // The write stands before the && so that an earlier failure does not skip it, while
            // that failure still reaches the exit code.
            written =
                fuzz::WriteSeed(folder, "model" + std::to_string(number) + ".macro.data", file) &&
                written;
        }
        return written;
    });
}
