/*
 * Checks byte by byte how a button's macro is encoded into 111-byte pages, and where a long macro
 * is split or cut off. The tests fill a default profile through MacroButton, which owns the record
 * and hands it to the page builder and the page counter, then compare the result with hex text. A
 * page holds its number at byte 2, the head at bytes 3 to 7, the unit count at byte 8 and the
 * units from byte 9. Units are two bytes wide, but three on model 11, which also has its sum at
 * byte 105 instead of 109.
 */
#include "link/protocol/MacroPages.h"

#include "PacketTestSupport.h"
#include "model/FunctionCodes.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace velqor {
namespace {

using test::Bytes;
using test::DefaultRecord;
using test::Hex;
using test::Model;

// A model-neutral action. MacroButton::Add copies it field by field into the model's own action
// type, so randomDelay is dropped on models that have no such field.
struct Step {
    std::uint8_t kind;
    std::uint8_t code;
    std::uint16_t delay;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t randomDelay = 0;
};

Step Press(std::uint8_t code, std::uint16_t delay, std::uint8_t random = 0) {
    return {ACTION_PRESS, code, delay, 0, 0, random};
}
Step Release(std::uint8_t code, std::uint16_t delay, std::uint8_t random = 0) {
    return {ACTION_RELEASE, code, delay, 0, 0, random};
}
// Moves carry code 0. Their x and y reach the page as two-byte signed values, high byte first, so
// -2 becomes FF FE.
Step Move(std::int32_t x, std::int32_t y, std::uint16_t delay, std::uint8_t random = 0) {
    return {ACTION_MOVE, 0, delay, x, y, random};
}

// A default profile of `model` whose button `slot` runs a macro of `steps`.
class MacroButton {
public:
    MacroButton(int model, std::size_t slot, std::initializer_list<Step> steps = {})
        : model_(model)
        , slot_(slot)
        , record_(DefaultRecord(model)) {
        // These values show up in the head of the first page: FF 00 00 at bytes 4 to 6 and the
        // loop count 3 at byte 7. Changing them changes the expected hex in several tests.
        Edit([&](auto& key) {
            key.functionCode = FN_MACRO;
            key.repeatMode = 1;
            key.macroColor = {255, 0, 0, 0};
            key.loopCount = 3;
        });
        for (const Step& step : steps) {
            Add(step);
        }
    }

    // The profile type depends on the model, so f must be a generic callable that compiles for the
    // key type of each profile.
    template <class F>
    void Edit(F&& f) {
        record_.Visit([&](auto& profile) { f(profile.keys[slot_]); });
    }
    void Add(const Step& step) {
        Edit([&](auto& key) {
            // The count is both the write position and the new length. It is not compared with the
            // array's size here, so callers must stay within it; 230 steps is the most that the
            // tests add.
            auto& action = key.actions[key.actionCount++];
            action.kind = step.kind;
            action.code = step.code;
            action.delay = step.delay;
            action.x = step.x;
            action.y = step.y;
            // Only some action types have randomDelay. As the lambda is generic, the branch is
            // discarded for the others instead of failing to compile.
            if constexpr (requires { action.randomDelay; }) {
                action.randomDelay = step.randomDelay;
            }
        });
    }
    void AddMany(int count, const Step& step) {
        for (int i = 0; i < count; ++i) {
            Add(step);
        }
    }

    std::vector<DevicePacket> Pages() const {
        return BuildMacroPages(Model(model_), record_, slot_);
    }
    int Count() const { return CountMacroPages(Model(model_), record_, slot_); }
    // The only page of a macro that fits on one.
    DevicePacket OnlyPage() const {
        const auto pages = Pages();
        // A fatal assertion cannot be used in a function that returns a value, so the test goes on
        // after a wrong size, and the empty case needs its own answer below.
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? DevicePacket{} : pages.front();
    }

private:
    int model_;
    std::size_t slot_;
    ProfileRecord record_;
};

// Reads a sum stored high byte first: the bytes 04 F9 give 0x04F9.
std::uint16_t StoredSum(const DevicePacket& packet, std::size_t at) {
    return static_cast<std::uint16_t>(packet[at] << 8 | packet[at + 1]);
}

TEST(MacroPages, BasicEncodingFirstPage) {
    const MacroButton button(1, 0, {Press(4, 50), Release(4, 150), Move(10, -2, 1)});
    const DevicePacket page = button.OnlyPage();
    ASSERT_EQ(page.length, 111);
    // The release after 150 ms takes two units: B3 04 is 0x80 for a release plus 0x33, the same
    // delay byte as for 50 ms, and 01 03 adds one hundred. With one unit for the press and three
    // for the move, byte 8 is 6.
    EXPECT_EQ(Bytes(page, 0, 21),
              Hex("09 6F 01 01 FF 00 00 03 06 33 04 B3 04 01 03 01 F6 00 0A FF FE"));
    for (std::size_t i = 21; i < 109; ++i) {
        EXPECT_EQ(page[i], 0) << "byte " << i;
    }
    // The sum runs over bytes 3 to 108, so the first three bytes, page number included, do not
    // count.
    EXPECT_EQ(Bytes(page, 109, 2), Hex("04 F9"));
}

TEST(MacroPages, LongDelayEncodingOnTheSlotsOwnPage) {
    const MacroButton button(9, 4,
                             {Press(4, 50), Release(4, 150), Move(10, -2, 1), Press(5, 30000)});
    const DevicePacket page = button.OnlyPage();
    // Slot 4 comes after four slots of five pages each: 4 * 5 + 1 = 21.
    EXPECT_EQ(page[2], 21);
    EXPECT_EQ(Bytes(page, 3, 5), Hex("01 FF 00 00 03"));
    // 30000 ms is 300 hundreds, more than one byte holds, so it is split into 0x2D + 0xFF = 45 +
    // 255. The units add up to 1 + 2 + 3 + 3 = 9.
    EXPECT_EQ(Bytes(page, 8, 19), Hex("09 32 04 B2 04 01 03 01 F6 00 0A FF FE 01 05 2D 03 FF 03"));
    EXPECT_EQ(Bytes(page, 109, 2), Hex("06 32"));
}

TEST(MacroPages, RandomDelayEncodingPutsItsSumAt105) {
    const MacroButton button(11, 0, {Press(4, 50, 10), Release(4, 5, 10), Move(10, -2, 300)});
    const DevicePacket page = button.OnlyPage();
    // A delay of 50 with a random part of 10 starts at 40, stored as 0x29 = 41, and spans 0x14 =
    // 20. For 5 with 10 the start stops at 0, stored as 1, and the span is 0x0F = 15.
    EXPECT_EQ(Bytes(page, 8, 19), Hex("06 29 04 14 81 04 0F 01 F6 00 00 0A 00 FF FE 00 03 03 00"));
    EXPECT_EQ(Bytes(page, 105, 2), Hex("04 E2"));
    EXPECT_EQ(Bytes(page, 107, 4), Hex("00 00 00 00"));
}

TEST(MacroPages, LongMacroGoesOnWithAContinuationMark) {
    MacroButton button(1, 0);
    button.AddMany(60, Press(4, 10));
    const auto pages = button.Pages();
    ASSERT_EQ(pages.size(), 2u);
    // Bytes 9 to 108 hold 50 units. One is kept for the mark, so 49 of the 60 presses go here and
    // 11 are left. The mark 02 FE names the next page in its first byte.
    EXPECT_EQ(pages[0][8], 50);
    EXPECT_EQ(Bytes(pages[0], 105, 4), Hex("0B 04 02 FE"));
    EXPECT_EQ(StoredSum(pages[0], 109), Sum16(pages[0].data().subspan(3, 106)));
    EXPECT_EQ(pages[1][2], 2);
    // Only the first page carries the head; on this one its five bytes are zero and the unit count
    // follows.
    EXPECT_EQ(Bytes(pages[1], 3, 6), Hex("00 00 00 00 00 0B"));
    EXPECT_EQ(pages[1][9 + 22], 0); // no mark after the eleven actions
}

TEST(MacroPages, SinglePageCallReportsWhereTheNextPageStarts) {
    MacroButton button(1, 0);
    button.AddMany(60, Press(4, 10));
    button.Edit([](const auto& key) {
        int actionIndex = 0;
        bool morePages = false;
        // actionIndex goes in as the page's first action and comes out as the first of the next
        // page, so it must be kept between calls. The last page leaves it at 49 and does not move
        // it on to 60, so morePages alone tells when to stop.
        BuildMacroPage(Model(1), key, 1, actionIndex, morePages);
        EXPECT_TRUE(morePages);
        EXPECT_EQ(actionIndex, 49);
        BuildMacroPage(Model(1), key, 2, actionIndex, morePages);
        EXPECT_FALSE(morePages);
        EXPECT_EQ(actionIndex, 49);
    });
}

TEST(MacroPages, ZeroLoopCountAndZeroDelayGoAsOne) {
    MacroButton button(1, 0, {Press(4, 0)});
    button.Edit([](auto& key) { key.loopCount = 0; });
    const DevicePacket page = button.OnlyPage();
    EXPECT_EQ(page[7], 1);
    EXPECT_EQ(Bytes(page, 8, 3), Hex("01 01 04"));
}

TEST(MacroPages, MacroWithoutActionsGivesOneEmptyPageWithItsHead) {
    const MacroButton button(9, 0);
    const DevicePacket page = button.OnlyPage();
    EXPECT_EQ(Bytes(page, 0, 10), Hex("09 6F 01 01 FF 00 00 03 00 00"));
}

TEST(MacroPages, LeftMacroVibrationMarksTheHeadOnVibrationModels) {
    for (int model : {2, 9, 11}) {
        MacroButton button(model, 0);
        button.Edit([](auto& key) { key.leftMacroVibration = 1; });
        // 0xC1 is the usual 0x01 with the bits 0xC0 added. Model 9 keeps 0x01 although the key has
        // the same setting.
        EXPECT_EQ(button.OnlyPage()[3], model == 9 ? 0x01 : 0xC1) << "model " << model;
    }
}

TEST(MacroPages, LongDelaysOfModel9) {
    // Whole hundreds go into delay units of at most 255, the remainder first: 60000 ms gives 90 +
    // 255 + 255. For 25600 ms the single hundred left over goes into the first byte instead, 0x80
    // + 100 = E4 for the release, so just one delay unit follows.
    const struct {
        Step step;
        const char* bytes;
        int units;
    } cases[] = {
        {Press(7, 60000), "01 07 5A 03 FF 03 FF 03", 4},
        {Release(7, 25600), "E4 07 FF 03", 2},
        {Press(7, 25700), "01 07 02 03 FF 03", 3},
        {Press(7, 25500), "01 07 FF 03", 2}, // a whole multiple keeps a first delay byte of 1
        {Move(1, 2, 51000), "01 F6 00 01 00 02 FF 03 FF 03", 5},
    };
    for (const auto& c : cases) {
        const MacroButton button(9, 0, {c.step});
        const DevicePacket page = button.OnlyPage();
        const auto expected = Hex(c.bytes);
        EXPECT_EQ(page[8], c.units) << c.bytes;
        EXPECT_EQ(Bytes(page, 9, expected.size()), expected);
        // A zero after the expected bytes shows that no further unit was written.
        EXPECT_EQ(page[9 + expected.size()], 0) << c.bytes;
    }
}

TEST(MacroPages, DelaysBeyondAHundredsUnitAreClamped) {
    // 255 hundreds and 99 ms is the longest delay one [q][0x03] unit can carry.
    EXPECT_EQ(Bytes(MacroButton(1, 0, {Press(4, 30000)}).OnlyPage(), 8, 5), Hex("02 63 04 FF 03"));
    // 25599 is 255 * 100 + 99, the limit itself, and gives the same bytes as 30000 above.
    EXPECT_EQ(Bytes(MacroButton(1, 0, {Press(4, 25599)}).OnlyPage(), 8, 5), Hex("02 63 04 FF 03"));
    EXPECT_EQ(Bytes(MacroButton(1, 0, {Move(0, 0, 50000)}).OnlyPage(), 8, 9),
              Hex("04 63 F6 00 00 00 00 FF 03"));
    // The hundreds unit is padded to three bytes on model 11, and the random span 0x14 stays as it
    // is when the delay is cut.
    EXPECT_EQ(Bytes(MacroButton(11, 0, {Press(4, 60000, 10)}).OnlyPage(), 8, 7),
              Hex("02 63 04 14 FF 03 00"));
}

TEST(MacroPages, PagesStopAtTheSlotsOwnRange) {
    // The first page follows from the slot: 5 * 5 + 1 = 26 on model 9 and 7 * 10 + 1 = 71 on model
    // 11. The last two cases give a single page numbered 0.
    const struct {
        int model;
        std::size_t slot;
        int firstPage;
        int pageCount;
    } cases[] = {{1, 0, 1, 5}, {9, 5, 26, 5}, {11, 7, 71, 10}, {9, 6, 0, 1}, {1, 17, 0, 1}};
    for (const auto& c : cases) {
        MacroButton button(c.model, c.slot);
        button.AddMany(230, Move(1, 1, 200)); // 8 or 12 bytes each: 12 or 7 to a page
        const auto pages = button.Pages();
        // At 12 moves to a page, 230 moves would need 20 pages, so it is the range and not the
        // macro that ends the list. Model 9 sends just the first 60 from slot 5.
        ASSERT_EQ(static_cast<int>(pages.size()), c.pageCount) << "model " << c.model;
        EXPECT_EQ(button.Count(), c.pageCount);
        for (int n = 0; n < c.pageCount; ++n) {
            EXPECT_EQ(pages[n][2], c.firstPage + n);
        }
        // The last page ends without a mark: only whole actions, their units alone.
        const DevicePacket& last = pages.back();
        const bool random = c.model == 11;
        EXPECT_EQ(last[8], random ? 7 * 4 : 12 * 4);
        // The first byte after the last action: 9 + 84 = 93 on model 11 and 9 + 96 = 105 on the
        // others.
        const std::size_t end = 9 + (random ? 7 * 12 : 12 * 8);
        EXPECT_EQ(last[end], 0);
        EXPECT_EQ(last[end + 1], 0);
    }
}

TEST(MacroPages, CountingAgreesWithBuilding) {
    for (int model : {1, 9, 11}) {
        for (int actions : {0, 1, 49, 50, 100, 230}) {
            MacroButton button(model, 1);
            // 130 ms needs a hundreds unit besides the code unit, so a count that went by actions
            // alone would disagree with the built pages.
            button.AddMany(actions, Press(4, 130));
            EXPECT_EQ(button.Count(), static_cast<int>(button.Pages().size()))
                << "model " << model << ", " << actions << " actions";
        }
    }
}

TEST(MacroPages, ActionCountPastTheArrayReadsOnlyTheArray) {
    MacroButton button(9, 0);
    button.AddMany(3, Press(4, 10));
    // A move takes at least 6 bytes on this model, so a page has room for no more than 16 and five
    // pages are full long before action 230.
    button.Edit([](auto& key) { key.actionCount = 60000; });
    const auto pages = button.Pages();
    EXPECT_EQ(pages.size(), 5u); // 230 actions, most of them empty moves, fill all five pages
    EXPECT_EQ(button.Count(), 5);
}

} // namespace
} // namespace velqor
