/*
 * Pins the constants of the eleven models in the model table, so that an accidental edit to any
 * tested value fails by model number. One parameterized test compares each descriptor with a row
 * of expected values written out by hand, and the tests after it cover tags, id blocks, timer
 * offsets, defaults and button functions. Lookups by number count from 1 and lookups by index from
 * 0, and both must give the same descriptor object. Because the expectations are literals and not
 * read from the table, a deliberate change to a model has to be made in both places.
 */
#include "model/ModelTable.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace velqor {
namespace {

// One row per model. Names and prefixes that follow from the number are not listed here; the test
// builds them from n.
struct Expected {
    int n;
    const char* displayName;
    std::uint16_t wiredPid;
    std::uint8_t tag;
    std::uint16_t blePid;
    const char* pidToken;
    // Each base grows by 16 from one model to the next: model 1 has 0x600, 512 and 0x1001, model 2
    // has 0x610, 528 and 0x1011.
    std::uint32_t messageBase, timerBase, threadStackSize;
    ProfileLayout layout;
    // The sizes depend on each other, so they must change together. In the standard layout 24 key
    // records follow the offset, 10472 + 24 * 4920 = 128552, and the file header is five records
    // plus 4 bytes, 5 * 128552 + 4 = 642764. A macro record is 216 bytes plus 230 steps, 216 + 230
    // * 16 = 3896.
    std::size_t recordSize, fileHeaderSize, keyRecordOffset, keyRecordSize, macroRecordSize,
        actionSize;
    MacroEncoding encoding;
    // Covers slots 0 to 7 only. The nonzero entries lie 5 pages apart, or 10 for model 11, which
    // equals the model's pagesPerSlot.
    std::array<std::int32_t, 8> firstMacroPage;
    std::uint8_t batteryEventType;
    int dpiMax, osdDpiMax, liftOptionCount;
    bool oled, restorePageButton, xyDpi;
};

// clang-format off
const Expected kExpected[] = {
    {1, "KX-A", 0xFA95, 0x95, 0x0095, "PID&0095", 0x600, 512, 0x1001, LAYOUT_COMPACT, 128548, 642744, 10468, 4920, 3896, 16, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 0, 0, 21, 26}, 0x40, 26000, 520, 2, false, false, false},
    {2, "KX-B", 0xFA90, 0x90, 0x0090, "PID&0090", 0x610, 528, 0x1011, LAYOUT_OLED, 138816, 694084, 10496, 4920, 3896, 16, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 0, 0, 21, 26}, 0x40, 30000, 600, 2, true, false, false},
    {3, "KX-C", 0xFA93, 0x93, 0x0093, "PID&0093", 0x620, 544, 0x1021, LAYOUT_COMPACT, 128548, 642744, 10468, 4920, 3896, 16, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 0, 0, 21, 26}, 0x40, 26000, 520, 2, false, false, false},
    {4, "KX-D", 0xFA99, 0x99, 0x0099, "PID&0099", 0x630, 560, 0x1031, LAYOUT_STANDARD, 128552, 642764, 10472, 4920, 3896, 16, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 0, 0, 21, 26}, 0x40, 26000, 520, 2, false, false, false},
    {5, "KX-E", 0xFA98, 0x98, 0x0098, "PID&0098", 0x640, 576, 0x1041, LAYOUT_STANDARD, 128552, 642764, 10472, 4920, 3896, 16, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 21, 26, 0, 0}, 0x40, 26000, 520, 2, false, false, false},
    {6, "KX-F", 0x2273, 0x73, 0x0273, "PID&0273", 0x650, 592, 0x1051, LAYOUT_STANDARD, 128552, 642764, 10472, 4920, 3896, 16, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 21, 26, 0, 0}, 0x41, 26000, 520, 2, false, false, false},
    {7, "KX-G", 0x2271, 0x71, 0x0271, "PID&0271", 0x660, 608, 0x1061, LAYOUT_STANDARD, 128552, 642764, 10472, 4920, 3896, 16, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 21, 26, 0, 0}, 0x41, 30000, 600, 2, false, false, false},
    {8, "KX-H", 0x2274, 0x74, 0x0274, "PID&0274", 0x670, 624, 0x1071, LAYOUT_STANDARD, 128552, 642764, 10472, 4920, 3896, 16, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 21, 26, 0, 0}, 0x41, 26000, 520, 2, false, false, false},
    {9, "KX-J", 0x2272, 0x72, 0x0272, "PID&0272", 0x680, 640, 0x1081, LAYOUT_STANDARD, 128552, 642764, 10472, 4920, 3896, 16, MACRO_ENCODING_LONG_DELAY, {1, 6, 11, 16, 21, 26, 0, 0}, 0x41, 30000, 600, 3, false, false, false},
    {10, "KX-K", 0x2277, 0x77, 0x0277, "PID&0277", 0x690, 656, 0x1091, LAYOUT_STANDARD, 128552, 642764, 10472, 4920, 3896, 16, MACRO_ENCODING_LONG_DELAY, {1, 6, 11, 16, 0, 0, 21, 26}, 0x41, 26000, 520, 3, false, false, false},
    {11, "KX-L", 0x2276, 0x76, 0x0276, "PID&0276", 0x6A0, 672, 0x10A1, LAYOUT_XY, 161004, 805024, 10604, 5840, 4816, 20, MACRO_ENCODING_RANDOM_DELAY, {1, 11, 21, 31, 41, 51, 61, 71}, 0x41, 30000, 0, 3, true, true, true},
};
// clang-format on

class ModelTableRow : public testing::TestWithParam<Expected> {};

TEST_P(ModelTableRow, HoldsTheModelsConstants) {
    const Expected& e = GetParam();
    const ModelDescriptor* model = ModelByNumber(e.n);
    // The lines below dereference the pointer, so a failed lookup has to end the test here.
    ASSERT_NE(model, nullptr);
    const std::string n = std::to_string(e.n);
    EXPECT_EQ(model->number, e.n);
    EXPECT_EQ(model->displayIndex, e.n - 1);
    // Comparing addresses shows that both lookups lead to the same table entry and not to an equal
    // copy.
    EXPECT_EQ(ModelByIndex(e.n - 1), model);
    EXPECT_EQ(model->displayName, e.displayName);
    EXPECT_EQ(model->classPrefix, "CMS_" + n + "_");
    EXPECT_EQ(model->controlPrefix, "ms_" + n + "_");
    EXPECT_EQ(model->virtualWindowName, "MS_" + n + "_Page");
    EXPECT_EQ(model->skinFolder, "MS/MS_" + n + "/");
    EXPECT_EQ(model->dataFolder, "ms_" + n);
    EXPECT_EQ(model->driverDll, "hiddriver_" + n + ".dll");
    EXPECT_EQ(model->wiredVid, 0x1D57);
    EXPECT_EQ(model->wiredPid, e.wiredPid);
    EXPECT_EQ(model->tag, e.tag);
    EXPECT_EQ(model->bleVid, 0x045E);
    EXPECT_EQ(model->blePid, e.blePid);
    // The Bluetooth ids are held a second time as a pair and a third time as path tokens, so each
    // form is checked against the same expected value.
    EXPECT_EQ(model->bleVidPid.vid, 0x045E);
    EXPECT_EQ(model->bleVidPid.pid, e.blePid);
    EXPECT_EQ(model->blePathMatch.vidToken, "VID&02045E");
    EXPECT_EQ(model->blePathMatch.pidToken, e.pidToken);
    char token[16];
    // Formatting the token from the number ties the two columns of the row together. The four
    // padded digits matter: 0x95 must give PID&0095, not PID&95.
    std::snprintf(token, sizeof token, "PID&%04X", e.blePid);
    EXPECT_EQ(model->blePathMatch.pidToken, token);
    EXPECT_EQ(model->messageBase, e.messageBase);
    EXPECT_EQ(model->timerBase, e.timerBase);
    EXPECT_EQ(model->threadStackSize, e.threadStackSize);
    EXPECT_EQ(model->profileLayout, e.layout);
    EXPECT_EQ(model->recordSize, e.recordSize);
    EXPECT_EQ(model->fileHeaderSize, e.fileHeaderSize);
    EXPECT_EQ(model->keyRecordOffset, e.keyRecordOffset);
    EXPECT_EQ(model->keyRecordSize, e.keyRecordSize);
    EXPECT_EQ(model->macroRecordSize, e.macroRecordSize);
    EXPECT_EQ(model->actionSize, e.actionSize);
    EXPECT_EQ(model->macroEncoding, e.encoding);
    // The row lists eight slots; the remaining ten, 8 to 17, must hold 0.
    for (std::size_t k = 0; k < 18; ++k) {
        EXPECT_EQ(model->firstMacroPage[k], k < 8 ? e.firstMacroPage[k] : 0) << "slot " << k;
    }
    EXPECT_EQ(model->batteryEventType, e.batteryEventType);
    EXPECT_EQ(model->dpiMax, e.dpiMax);
    // DPI levels are stored in steps of 50, so the sixth default level is the model's maximum:
    // 26000 / 50 = 520 and 30000 / 50 = 600.
    EXPECT_EQ(model->defaults.dpiLevels[5], e.dpiMax / 50);
    EXPECT_EQ(model->osdDpiMax, e.osdDpiMax);
    EXPECT_EQ(model->liftOptionCount, e.liftOptionCount);
    EXPECT_EQ(model->hasOledPage, e.oled);
    EXPECT_EQ(model->hasRestorePageButton, e.restorePageButton);
    EXPECT_EQ(model->hasXyDpi, e.xyDpi);
    // The two models with an OLED page, 2 and 11, hold their first apply until a battery report;
    // the others apply once the link is up. The same flag decides whether message 10 is still
    // routed.
    EXPECT_EQ(model->firstApplyTrigger,
              e.oled ? FirstApplyTrigger::FirstBatteryReport : FirstApplyTrigger::LinkUp);
    EXPECT_EQ(model->lastRoutedMessage, e.oled ? 10 : 9);
}

// The number is used for the test name because GoogleTest allows only letters, digits and
// underscores there, and the display names contain a hyphen.
INSTANTIATE_TEST_SUITE_P(AllModels, ModelTableRow, testing::ValuesIn(kExpected),
                         [](const auto& info) { return "Model" + std::to_string(info.param.n); });

// The set drops duplicates, so a size of 11 proves that no two models share a tag. A shared tag
// would also make the lookup return the wrong descriptor for one of them.
TEST(ModelTable, TagsNameOneModelEach) {
    std::set<std::uint8_t> tags;
    for (const ModelDescriptor& model : kModelTable) {
        tags.insert(model.tag);
        EXPECT_EQ(ModelByTag(model.tag), &model);
    }
    EXPECT_EQ(tags.size(), 11u);
    EXPECT_EQ(ModelByTag(0x72)->number, 9);
    EXPECT_EQ(ModelByTag(0x95)->number, 1);
    // An unknown tag, the numbers on either side of 1 to 11 and a negative index all give null, so
    // callers have to test the result.
    EXPECT_EQ(ModelByTag(0x00), nullptr);
    EXPECT_EQ(ModelByNumber(0), nullptr);
    EXPECT_EQ(ModelByNumber(12), nullptr);
    EXPECT_EQ(ModelByIndex(-1), nullptr);
}

// Each model owns 16 consecutive message ids and 16 timer ids. An insert that reports false means
// the id was already taken by an earlier model or offset.
TEST(ModelTable, PageBlocksDoNotOverlap) {
    std::set<std::uint32_t> messages;
    std::set<std::uint32_t> timers;
    for (const ModelDescriptor& model : kModelTable) {
        for (int k = 0; k < 16; ++k) {
            EXPECT_TRUE(messages.insert(model.MessageId(k)).second);
            EXPECT_TRUE(timers.insert(model.TimerId(k)).second);
        }
    }
    // The last id of the last block is its base plus 15: 0x6A0 + 15 = 0x6AF and 672 + 15 = 687.
    EXPECT_EQ(Model(11).MessageId(15), 0x6AFu);
    EXPECT_EQ(Model(11).TimerId(15), 687u);
}

TEST(ModelTable, TimerOffsetsFollowEachModelsBlock) {
    // Offsets count from the model's timer base, and -1 stands for a timer the model does not
    // have. The last column equals the largest offset in its row, so adding a timer at the end of
    // a block means raising it too. Model 10 has no key timer, yet its fade stays at 12 and leaves
    // 11 unused.
    struct TimerRow {
        int n, dpi, light, key, fade, countdown, vibration, oledSave, last;
    };
    const TimerRow rows[] = {
        {1, 9, 10, -1, 11, -1, -1, -1, 11},  {2, 11, 12, -1, 9, 10, 13, 14, 14},
        {3, 9, 10, -1, 11, -1, -1, -1, 11},  {4, 9, 10, -1, 11, -1, -1, -1, 11},
        {5, 9, 10, -1, 11, -1, -1, -1, 11},  {6, 9, 10, 11, 12, -1, -1, -1, 12},
        {7, 9, 10, 11, 12, -1, -1, -1, 12},  {8, 9, 10, 11, 12, -1, -1, -1, 12},
        {9, 9, 10, 11, 12, -1, -1, -1, 12},  {10, 9, 10, -1, 12, -1, -1, -1, 12},
        {11, 11, 12, 14, 9, 10, 13, 15, 15},
    };
    for (const TimerRow& r : rows) {
        // Taken by reference from the table entry, which outlives the loop.
        const PageTimerOffsets& t = Model(r.n).timers;
        EXPECT_EQ(t.dpiApply, r.dpi) << r.n;
        EXPECT_EQ(t.lightApply, r.light) << r.n;
        EXPECT_EQ(t.keyApply, r.key) << r.n;
        EXPECT_EQ(t.chargingFade, r.fade) << r.n;
        EXPECT_EQ(t.oledCountdown, r.countdown) << r.n;
        EXPECT_EQ(t.vibrationApply, r.vibration) << r.n;
        EXPECT_EQ(t.oledSave, r.oledSave) << r.n;
        EXPECT_EQ(t.lastRouted, r.last) << r.n;
    }
}

TEST(ModelTable, PerModelDefaultsAndLimits) {
    // A fresh profile and the restore action of the key page have separate values for the fire
    // interval and the macro colour. Only model 10 makes them differ: it starts with 1 and white
    // but restores 50 and not white. Merging the fields would therefore change that model.
    struct Row {
        int n;
        std::int32_t brightness, lightMode, strength;
        std::uint8_t fire, restoreFire;
        bool white, restoreWhite;
        std::uint8_t repeatModes, easyAim;
        std::uint16_t typedDelayMax;
        std::int32_t restoreLightReserved;
    };
    const Row rows[] = {
        {1, 8, 3, 0, 50, 50, false, false, 3, 3, 25000, 0},
        {2, 8, 3, 3, 50, 50, false, false, 4, 3, 25000, 3},
        {3, 1, 5, 0, 50, 50, false, false, 4, 3, 25000, 0},
        {4, 1, 0, 0, 50, 50, true, true, 4, 3, 25000, 0},
        {5, 1, 5, 0, 50, 50, false, false, 4, 3, 25000, 3},
        {6, 1, 5, 0, 1, 1, false, false, 4, 7, 25000, 3},
        {7, 1, 5, 0, 1, 1, true, true, 4, 7, 25000, 3},
        {8, 1, 5, 0, 1, 1, true, true, 4, 7, 25000, 3},
        {9, 1, 5, 0, 1, 1, true, true, 4, 7, 60000, 3},
        {10, 1, 3, 0, 1, 50, true, false, 3, 7, 60000, 3},
        {11, 8, 3, 2, 2, 2, false, false, 4, 3, 25000, 3},
    };
    for (const Row& r : rows) {
        const ModelDescriptor& m = Model(r.n);
        EXPECT_EQ(m.defaults.lightBrightness, r.brightness) << r.n;
        EXPECT_EQ(m.defaults.lightMode, r.lightMode) << r.n;
        EXPECT_EQ(m.defaults.vibrationStrength, r.strength) << r.n;
        EXPECT_EQ(m.defaults.fireInterval, r.fire) << r.n;
        EXPECT_EQ(m.keyPage.restoreFireInterval, r.restoreFire) << r.n;
        EXPECT_EQ(m.defaults.macroColorWhite, r.white) << r.n;
        EXPECT_EQ(m.keyPage.restoreMacroColorWhite, r.restoreWhite) << r.n;
        EXPECT_EQ(m.keyPage.repeatModeCount, r.repeatModes) << r.n;
        EXPECT_EQ(m.keyPage.easyAimTableParameter, r.easyAim) << r.n;
        EXPECT_EQ(m.macroLimits.typedDelayMax, r.typedDelayMax) << r.n;
        // The long delays of models 9 and 10 go with edits that correct themselves.
        EXPECT_EQ(m.macroLimits.correctsDelayEdits, r.typedDelayMax == 60000) << r.n;
        EXPECT_EQ(m.restoreLightReserved, r.restoreLightReserved) << r.n;
    }
    // The pages per slot must match the spacing of firstMacroPage, or the steps of one slot would
    // run into the pages of the next: model 11 starts slots at 1, 11, 21 and model 9 at 1, 6, 11.
    EXPECT_EQ(Model(11).macroLimits.pagesPerSlot, 10);
    EXPECT_EQ(Model(9).macroLimits.pagesPerSlot, 5);
}

TEST(ModelTable, DefaultButtonFunctions) {
    // Rows follow the model number and columns the key slot. Slots 9 to 15 are 0 and slots 16 and
    // 17 are 11 and 12 in every row. Model 8 has 5 before 4 in slots 4 and 5, the reverse of
    // models 5, 6, 7, 9 and 11.
    const std::uint8_t expected[11][18] = {
        {1, 2, 3, 6, 7, 8, 5, 4, 52, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 6, 0, 52, 5, 4, 52, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 52, 0, 52, 5, 4, 52, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 52, 0, 52, 5, 4, 52, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 6, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 6, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 52, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 6, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 52, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 6, 0, 0, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12},
        {1, 2, 3, 6, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12},
    };
    for (int n = 1; n <= 11; ++n) {
        // The model and slot are streamed into the message because the two compared numbers alone
        // would not tell which of the 198 entries is off.
        for (std::size_t s = 0; s < 18; ++s) {
            EXPECT_EQ(Model(n).defaults.keyFunctions[s], expected[n - 1][s])
                << "model " << n << " slot " << s;
        }
    }
}

} // namespace
} // namespace velqor
