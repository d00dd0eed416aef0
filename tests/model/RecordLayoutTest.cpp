// Writes each field's bytes at its documented offset by hand and reads them back through the
// record structs, so that a field that drifts from its offset fails here.

#include "model/KeyAssignment.h"
#include "model/MacroRecords.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velqor {
namespace {

// One field to check: where its bytes belong, how many there are, and how to read it through the
// struct. The field text only serves the failure message.
template <class T>
struct Probe {
    std::string field;
    std::size_t offset;
    std::size_t width; // bytes, little-endian
    std::function<std::int64_t(const T&)> read;
};

// Turns the member expression into both the label and the reader. The lambda captures nothing, so
// an index inside the expression must be a constant; an index known only at run time needs a Probe
// written out by hand.
#define PROBE(T, off, w, expr)                                                                     \
    Probe<T> {                                                                                     \
#expr, off, w, [](const T& p) -> std::int64_t { return p.expr; }                           \
    }

void Put(std::uint8_t* bytes, std::size_t offset, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Gives each probe its own byte pattern. Every byte lies between 1 and 251, so an untouched zero
// byte cannot pass for a marker, and the bytes within one marker differ, so a shifted read shows.
// Index 0 with width 4 gives the bytes 2, 15, 28, 41. Patterns repeat only after 251 probes, more
// than any list here holds.
std::uint64_t Marker(std::size_t index, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint64_t>((index * 7 + i * 13 + 1) % 251 + 1) << (8 * i);
    }
    return value;
}

// Four-byte fields are read as signed, so a marker with its top bit set has to become negative as
// well: index 13 has 132 as its top byte. Narrower markers stay positive, as their unsigned fields
// do.
std::int64_t AsSigned(std::uint64_t value, std::size_t width) {
    if (width == 4) {
        return static_cast<std::int32_t>(value);
    }
    return static_cast<std::int64_t>(value);
}

// The view must lie over the same memory as bytes. All markers are written before the first is
// read, so two probes that overlap by mistake spoil each other and fail.
template <class T>
void CheckProbes(std::uint8_t* bytes, const T& view, const std::vector<Probe<T>>& probes) {
    for (std::size_t i = 0; i < probes.size(); ++i) {
        Put(bytes, probes[i].offset, probes[i].width, Marker(i, probes[i].width));
    }
    for (std::size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(probes[i].read(view), AsSigned(Marker(i, probes[i].width), probes[i].width))
            << probes[i].field << " at " << probes[i].offset;
    }
}

// The part at the start of a record, at the same offsets in each layout. A path takes 1000 bytes,
// so the last unit of the ninth one is at 200 + 8000 + 998 = 9198, right before the next field at
// 9200.
template <class P>
std::vector<Probe<P>> HeadProbes() {
    return {
        PROBE(P, 0, 2, head.name[0]),
        PROBE(P, 198, 2, head.name[99]),
        PROBE(P, 200, 2, head.appPaths[0].path[0]),
        PROBE(P, 200 + 1000 * 8 + 998, 2, head.appPaths[8].path[499]),
        PROBE(P, 9200, 2, head.reservedText[0]),
        PROBE(P, 10200, 4, head.reserved1),
        PROBE(P, 10204, 4, head.reserved2),
        PROBE(P, 10208, 1, head.reservedByte),
        PROBE(P, 10212, 4, head.reserved3),
        PROBE(P, 10224, 4, head.dpiReserved1),
        PROBE(P, 10228, 4, head.liftOption),
        PROBE(P, 10232, 4, head.dpiReserved2),
    };
}

// The settings every layout has, at the offsets of the layout's column.
struct CommonColumn {
    // The tests fill this by position, so the order here must match their lists of numbers; two
    // swapped offsets would still compile. Some entries stand for a run of neighbours:
    // lightBrightness for four fields, ripple for three and lightMode for two, each 4 bytes apart.
    std::size_t dpiLevels, dpiLevelEnabled, lightBrightness, currentDpiLevel, rateIndex, ripple,
        lightMode, lightReservedFlag, debounceValue, optionPairValue, lightColor, dpiLevelColors,
        colorTable, keys;
};

// Probes the first and last element of the arrays, which fixes both their start and their stride.
// A colour takes 4 bytes, so blue of the eighth is at 7 * 4 + 2 = 30. The key stride comes from
// sizeof; the key size itself is checked by KeyAssignmentFieldsSitAtTheirOffsets.
template <class P>
std::vector<Probe<P>> CommonProbes(const CommonColumn& c) {
    return {
        PROBE(P, c.dpiLevels, 4, dpiLevels[0]),
        PROBE(P, c.dpiLevels + 28, 4, dpiLevels[7]),
        PROBE(P, c.dpiLevelEnabled, 4, dpiLevelEnabled[0]),
        PROBE(P, c.dpiLevelEnabled + 28, 4, dpiLevelEnabled[7]),
        PROBE(P, c.lightBrightness, 4, lightBrightness),
        PROBE(P, c.lightBrightness + 4, 4, lightBreathSpeed),
        PROBE(P, c.lightBrightness + 8, 4, sleepValue),
        PROBE(P, c.lightBrightness + 12, 4, xiumianValue),
        PROBE(P, c.currentDpiLevel, 4, currentDpiLevel),
        PROBE(P, c.rateIndex, 4, rateIndex),
        PROBE(P, c.ripple, 4, ripple),
        PROBE(P, c.ripple + 4, 4, angleSnap),
        PROBE(P, c.ripple + 8, 4, motionSync),
        PROBE(P, c.lightMode, 4, lightMode),
        PROBE(P, c.lightMode + 4, 4, lightReserved),
        PROBE(P, c.lightReservedFlag, 1, lightReservedFlag),
        PROBE(P, c.debounceValue, 4, debounceValue),
        PROBE(P, c.optionPairValue, 4, optionPairValue),
        PROBE(P, c.lightColor, 1, lightColor.red),
        PROBE(P, c.lightColor + 1, 1, lightColor.green),
        PROBE(P, c.lightColor + 2, 1, lightColor.blue),
        PROBE(P, c.dpiLevelColors, 1, dpiLevelColors[0].red),
        PROBE(P, c.dpiLevelColors + 30, 1, dpiLevelColors[7].blue),
        PROBE(P, c.colorTable, 1, colorTable[0].red),
        PROBE(P, c.colorTable + 30, 1, colorTable[7].blue),
        PROBE(P, c.keys, 1, keys[0].slot),
        PROBE(P, c.keys + 23 * sizeof(typename P::Key), 1, keys[23].slot),
    };
}

template <class P>
std::vector<Probe<P>> Join(std::vector<Probe<P>> a, const std::vector<Probe<P>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Stops if the size or type does not match, since the probes would otherwise write outside the
// record or read through a null pointer.
template <class P>
void CheckLayout(std::size_t size, const std::vector<Probe<P>>& probes) {
    ProfileRecord record(P::kLayout);
    ASSERT_EQ(record.Size(), size);
    ASSERT_NE(record.As<P>(), nullptr);
    CheckProbes(record.Bytes().data(), *record.As<P>(), Join(HeadProbes<P>(), probes));
}

TEST(RecordLayout, CompactFieldsSitAtTheirOffsets) {
    using P = CompactProfile;
    // The total follows from the last column entry: keys start at 10468, and 24 of 4920 bytes each
    // end at 128548.
    CheckLayout<P>(
        128548, Join(CommonProbes<P>({10244, 10308, 10340, 10356, 10360, 10368, 10380, 10388, 10392,
                                      10396, 10400, 10404, 10436, 10468}),
                     {PROBE(P, 10276, 4, dpiLevelsCopy[0]), PROBE(P, 10304, 4, dpiLevelsCopy[7])}));
}

TEST(RecordLayout, StandardFieldsSitAtTheirOffsets) {
    using P = StandardProfile;
    // rateIndexHighSpeed takes the 4 bytes after rateIndex, so the entries from ripple on lie 4
    // bytes further than in the compact layout, and so does the end of the record.
    CheckLayout<P>(128552, Join(CommonProbes<P>({10244, 10308, 10340, 10356, 10360, 10372, 10384,
                                                 10392, 10396, 10400, 10404, 10408, 10440, 10472}),
                                {PROBE(P, 10276, 4, dpiLevelsCopy[0]),
                                 PROBE(P, 10364, 4, rateIndexHighSpeed)}));
}

TEST(RecordLayout, OledFieldsSitAtTheirOffsets) {
    using P = OledProfile;
    // The vibration and countdown fields push the colours and keys 24 bytes beyond the standard
    // layout. The 24 keys from 10496 end at 128576, where the picture starts; its 10080 bytes
    // leave another 160 before the end of the record.
    CheckLayout<P>(138816, Join(CommonProbes<P>({10244, 10308, 10340, 10356, 10360, 10372, 10384,
                                                 10392, 10396, 10400, 10428, 10432, 10464, 10496}),
                                {
                                    PROBE(P, 10276, 4, vibrationFlags[0]),
                                    PROBE(P, 10288, 4, vibrationFlags[3]),
                                    PROBE(P, 10364, 4, rateIndexHighSpeed),
                                    PROBE(P, 10404, 4, vibrationMode),
                                    PROBE(P, 10408, 4, vibrationStrength[0]),
                                    PROBE(P, 10416, 4, vibrationStrength[2]),
                                    PROBE(P, 10420, 4, countdownMinutes),
                                    PROBE(P, 10424, 1, countdownOn),
                                    PROBE(P, 128576, 1, oledPixels[0]),
                                    PROBE(P, 128576 + 10079, 1, oledPixels[10079]),
                                }));
}

TEST(RecordLayout, XyFieldsSitAtTheirOffsets) {
    using P = XyProfile;
    // The keys are wider here: 24 of 5840 bytes from 10604 end at 150764, where the picture
    // starts. The vibration flags are single bytes, whereas the OLED layout gives each of them 4.
    CheckLayout<P>(161004, Join(CommonProbes<P>({10272, 10368, 10400, 10416, 10420, 10432, 10444,
                                                 10452, 10456, 10460, 10536, 10540, 10572, 10604}),
                                {
                                    PROBE(P, 10240, 4, dpiXyMode[0]),
                                    PROBE(P, 10268, 4, dpiXyMode[7]),
                                    PROBE(P, 10304, 4, dpiX[0]),
                                    PROBE(P, 10336, 4, dpiY[0]),
                                    PROBE(P, 10364, 4, dpiY[7]),
                                    PROBE(P, 10424, 4, rateIndexHighSpeed),
                                    PROBE(P, 10464, 4, vibrationMode),
                                    PROBE(P, 10468, 4, vibrationStrength[0]),
                                    PROBE(P, 10480, 4, countdownMinutes),
                                    PROBE(P, 10484, 1, countdownOn),
                                    PROBE(P, 10485, 1, vibrationFlags[0]),
                                    PROBE(P, 10488, 1, vibrationFlags[3]),
                                    PROBE(P, 10489, 1, angleTuneEnabled),
                                    PROBE(P, 10490, 1, angleTuneValue),
                                    PROBE(P, 10491, 1, workMode),
                                    PROBE(P, 10492, 1, moveWakeup),
                                    PROBE(P, 10493, 1, rfPower),
                                    PROBE(P, 10494, 1, glassMode),
                                    PROBE(P, 10495, 1, noDeepSleep),
                                    PROBE(P, 10496, 1, rateIndexOffice),
                                    PROBE(P, 10497, 1, rateIndexHuoli),
                                    PROBE(P, 10498, 1, rateIndexChaohe),
                                    PROBE(P, 10499, 1, rateIndexGaming),
                                    PROBE(P, 150764, 1, oledPixels[0]),
                                    PROBE(P, 150764 + 10079, 1, oledPixels[10079]),
                                }));
}

// The caller passes the action size as a plain number, so the stride of the struct's array is
// tested against it and not against itself. With 16 the last delay is at 1240 + 229 * 16 + 4 =
// 4908.
template <class Key>
std::vector<Probe<Key>> KeyProbes(std::size_t actionSize) {
    std::vector<Probe<Key>> probes = {
        PROBE(Key, 0, 1, slot),
        PROBE(Key, 1, 1, functionCode),
        PROBE(Key, 2, 1, functionGroup),
        PROBE(Key, 3, 1, usage),
        PROBE(Key, 7, 1, modifiers),
        PROBE(Key, 8, 1, fireInterval),
        PROBE(Key, 10, 1, keyVibration),
        PROBE(Key, 11, 1, leftMacroVibration),
        PROBE(Key, 12, 4, repeatMode),
        PROBE(Key, 16, 2, macroDirectory[0]),
        PROBE(Key, 114, 2, macroDirectory[49]),
        PROBE(Key, 116, 2, macroName[0]),
        PROBE(Key, 214, 2, macroName[49]),
        PROBE(Key, 216, 4, loopCount),
        PROBE(Key, 220, 2, actionCount),
        PROBE(Key, 1224, 4, macroIndex),
        PROBE(Key, 1232, 1, easyAimLevel),
        PROBE(Key, 1236, 1, macroColor.red),
        PROBE(Key, 1238, 1, macroColor.blue),
        PROBE(Key, 1240 + 1, 1, actions[0].code),
        PROBE(Key, 1240 + 2, 1, actions[0].kind),
        PROBE(Key, 1240 + 4, 2, actions[0].delay),
        PROBE(Key, 1240 + 8, 4, actions[0].x),
        PROBE(Key, 1240 + 12, 4, actions[0].y),
        PROBE(Key, 1240 + 229 * actionSize + 4, 2, actions[229].delay),
    };
    return probes;
}

TEST(RecordLayout, KeyAssignmentFieldsSitAtTheirOffsets) {
    // Room for exactly one key: 1240 bytes before the actions plus 230 actions of 16 bytes.
    std::vector<std::uint8_t> narrow(4920);
    CheckProbes(narrow.data(), *reinterpret_cast<const KeyAssignment*>(narrow.data()),
                KeyProbes<KeyAssignment>(16));

    std::vector<std::uint8_t> wide(5840);
    auto probes = KeyProbes<KeyAssignmentXy>(20);
    // The wide action has 4 more bytes, with randomDelay at offset 16. The narrow one ends there,
    // so these probes cannot go into the shared list.
    probes.push_back(PROBE(KeyAssignmentXy, 1240 + 16, 1, actions[0].randomDelay));
    probes.push_back(PROBE(KeyAssignmentXy, 1240 + 229 * 20 + 16, 1, actions[229].randomDelay));
    CheckProbes(wide.data(), *reinterpret_cast<const KeyAssignmentXy*>(wide.data()), probes);
}

// The last action is at a run-time index, which the macro's lambda cannot capture, so that probe
// is written out. Its y fills the final 4 bytes of the narrow record: 216 + 229 * 16 + 12 = 3892
// of 3896.
template <class Rec>
std::vector<Probe<Rec>> MacroProbes(std::size_t actionSize, std::size_t lastAction) {
    return {
        PROBE(Rec, 0, 2, directory[0]),
        PROBE(Rec, 98, 2, directory[49]),
        PROBE(Rec, 100, 2, name[0]),
        PROBE(Rec, 198, 2, name[49]),
        PROBE(Rec, 200, 4, loopCount),
        PROBE(Rec, 204, 4, actionCount),
        PROBE(Rec, 208, 4, locked),
        PROBE(Rec, 212, 4, isDirectory),
        PROBE(Rec, 216 + 1, 1, actions[0].code),
        PROBE(Rec, 216 + 2, 1, actions[0].kind),
        PROBE(Rec, 216 + 4, 2, actions[0].delay),
        PROBE(Rec, 216 + 8, 4, actions[0].x),
        PROBE(Rec, 216 + 12, 4, actions[0].y),
        Probe<Rec>{"last action y", 216 + lastAction * actionSize + 12, 4,
                   [lastAction](const Rec& r) -> std::int64_t { return r.actions[lastAction].y; }},
    };
}

TEST(RecordLayout, MacroRecordFieldsSitAtTheirOffsets) {
    std::vector<std::uint8_t> narrow(3896);
    CheckProbes(narrow.data(), *reinterpret_cast<const MacroRecord*>(narrow.data()),
                MacroProbes<MacroRecord>(16, 229));

    std::vector<std::uint8_t> wide(4816);
    auto probes = MacroProbes<MacroRecordXy>(20, 229);
    probes.push_back(PROBE(MacroRecordXy, 216 + 16, 1, actions[0].randomDelay));
    CheckProbes(wide.data(), *reinterpret_cast<const MacroRecordXy*>(wide.data()), probes);

    // Same action size but only 190 slots: 216 + 190 * 16 = 3256.
    std::vector<std::uint8_t> legacy(3256);
    CheckProbes(legacy.data(), *reinterpret_cast<const LegacyMacroRecord*>(legacy.data()),
                MacroProbes<LegacyMacroRecord>(16, 189));
}

TEST(RecordLayout, EveryModelRecordMatchesItsLayout) {
    // The model table states sizes and offsets of its own. Code that works on raw bytes uses those
    // numbers, so they must agree with the layout the record was built from.
    for (const ModelDescriptor& model : kModelTable) {
        const ProfileRecord record(model);
        EXPECT_EQ(record.Size(), model.recordSize) << model.number;
        EXPECT_EQ(record.Info().keyRecordOffset, model.keyRecordOffset) << model.number;
        EXPECT_EQ(record.Info().keyRecordSize, model.keyRecordSize) << model.number;
    }
}

TEST(RecordLayout, RawCompareSeesEveryByte) {
    ProfileRecord a(LAYOUT_XY);
    ProfileRecord b(a);
    EXPECT_EQ(a, b);
    // The last byte of this layout lies after the end of the picture, so a comparison limited to
    // the probed fields would miss it.
    b.Bytes().back() = 1;
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.SameBytes(b, 0, b.Size() - 1));
    EXPECT_FALSE(a.SameBytes(b, b.Size() - 1, 1));
    EXPECT_FALSE(a.SameBytes(b, b.Size(), 1)); // past the end
    // Records of different layouts are unequal even when neither has been filled in.
    EXPECT_NE(ProfileRecord(LAYOUT_COMPACT), ProfileRecord(LAYOUT_STANDARD));
}

TEST(RecordLayout, CopyExceptOledAreaKeepsThePicture) {
    ProfileRecord target(LAYOUT_OLED);
    target.As<OledProfile>()->oledPixels[5] = 1;
    ProfileRecord source(LAYOUT_OLED);
    source.As<OledProfile>()->lightMode = 7;
    source.As<OledProfile>()->oledPixels[5] = 0;
    // Pixel 5 is set only in the target and pixel 6 only in the source, so a copied picture would
    // show in both checks, while lightMode proves that the rest did come across.
    source.As<OledProfile>()->oledPixels[6] = 1;
    ASSERT_TRUE(target.CopyExceptOledArea(source));
    EXPECT_EQ(target.As<OledProfile>()->lightMode, 7);
    EXPECT_EQ(target.As<OledProfile>()->oledPixels[5], 1);
    EXPECT_EQ(target.As<OledProfile>()->oledPixels[6], 0);
    // Refused although the XY layout has a picture too, because the fields sit at other offsets.
    EXPECT_FALSE(target.CopyExceptOledArea(ProfileRecord(LAYOUT_XY)));
}

TEST(RecordLayout, NameAndProgramFieldsAreBounded) {
    ProfileRecord record(LAYOUT_STANDARD);
    const std::u16string longName(150, u'n');
    record.SetName(longName);
    EXPECT_EQ(record.Name().size(), 99u);
    EXPECT_EQ(record.Head().name[99], u'\0');
    // Text that is too long is cut to 499 units and still counts as success; false is kept for an
    // index past the ninth path, as below.
    EXPECT_TRUE(record.SetAppPath(8, std::u16string(600, u'p')));
    EXPECT_EQ(record.AppPath(8).size(), 499u);
    EXPECT_FALSE(record.SetAppPath(9, u"x"));
    EXPECT_TRUE(record.AppPath(9).empty());
}

} // namespace
} // namespace velqor
