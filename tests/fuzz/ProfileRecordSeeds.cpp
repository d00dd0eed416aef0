// The seed corpus of profile_record_fuzz: for every model a whole "pro.data" of two profiles
// (selector with the top bit set) and an exported profile (selector without it), plain and with
// macro buttons.

#include "FuzzSeeds.h"
#include "model/FunctionCodes.h"
#include "model/ModelTable.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileRecord.h"
#include "model/ProfileStorage.h"

#include <string>

namespace {

using namespace velqor;
using fuzz::Bytes;

// Binds buttons 3 and 4 to macros of presses, releases and moves.
void BindMacros(ProfileRecord& record) {
    record.Visit([](auto& profile) {
        for (const std::size_t slot : {3u, 4u}) {
            auto& key = profile.keys[slot];
            key.functionCode = slot == 3 ? FN_MACRO : FN_LEFT_MACRO;
            SetText(key.macroDirectory, u"FPS");
            SetText(key.macroName, slot == 3 ? u"Combo" : u"Heal");
            key.loopCount = 2;
            // One macro is partly filled and the other uses every step, so both a short count and
            // the upper limit are in the corpus.
            key.actionCount = slot == 3 ? 40 : kMacroActionCount;
            for (std::size_t i = 0; i < key.actionCount; ++i) {
                auto& action = key.actions[i];
                action.kind = static_cast<std::uint8_t>(i % 3);
                // The cast keeps the low byte: 4 + i reaches 255 at i = 251 and would start again
                // from 0 after that.
                action.code = action.kind == ACTION_MOVE ? 0xF6 : static_cast<std::uint8_t>(4 + i);
                // Step 39, the last of the shorter macro, gets a delay of 390.
                action.delay = static_cast<std::uint16_t>(10 * i);
                action.x = action.kind == ACTION_MOVE ? static_cast<std::int32_t>(i) : 0;
            }
        }
    });
}

} // namespace

int main(int argc, char* argv[]) {
    return fuzz::MakeSeeds(argc, argv, [](const std::filesystem::path& folder) {
        bool written = true;
        for (const ModelDescriptor& model : kModelTable) {
            // The low seven bits carry the table index and the top bit the form of the input, so
            // model 9 gives 8 for an exported profile and 0x88 for a "pro.data".
            const auto selector = static_cast<std::uint8_t>(model.number - 1);
            ProfileRecord plain(model);
            ResetProfile(plain, model);
            plain.SetName(u"Profile1");
            // Copied after the reset, so the two profiles differ just in their names and the two
            // bound buttons.
            ProfileRecord macros(plain);
            macros.SetName(u"Macros");
            BindMacros(macros);

            ProfileFileHeader header(model);
            header.SetCurrentIndex(1);
            // The target strips the selector and hands the rest over as the file, so the header
            // must come next and the records directly after it.
            Bytes file{static_cast<std::uint8_t>(selector | 0x80)};
            fuzz::Append(file, header.Bytes());
            fuzz::Append(file, plain.Bytes());
            fuzz::Append(file, macros.Bytes());
            const std::string name = "model" + std::to_string(model.number);
            written = fuzz::WriteSeed(folder, name + ".pro.data", file) && written;
            for (const ProfileRecord* record : {&plain, &macros}) {
                // The target takes its import path when exactly one record follows the selector;
                // any extra byte would send the seed to the path that repeats bytes to fill a
                // record.
                Bytes exported{selector};
                fuzz::Append(exported, record->Bytes());
                written =
                    fuzz::WriteSeed(folder, name + (record == &plain ? ".pro" : ".macros.pro"),
                                    exported) &&
                    written;
            }
        }
        // One failed write makes this false, and MakeSeeds then returns 1, though the remaining
        // seeds are still attempted.
        return written;
    });
}
