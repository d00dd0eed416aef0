/*
 * Finds which parts of a profile must be sent again by comparing the raw bytes of two records.
 * Tables of byte ranges, built at compile time for each record layout, say where a setting lies
 * and which sections it belongs to. FindChangedSections lets Visit pick the layout, then Compare
 * walks the settings table once and the macro table once per button. Section bits gather in one
 * byte and are unpacked into ChangeFlags at the end. Records of unlike layouts never reach the
 * tables, because the offsets of one would be meaningless in the other.
 */
#include "link/protocol/ChangeDetection.h"

#include "model/ProfileRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

namespace velqor {

namespace {

// One bit per section, so a field that travels in two packets can name both with an OR. The values
// must stay distinct single bits that fit the 8-bit sections member.
enum Section : std::uint8_t {
    kDpi = 1 << 0,
    kPollingRate = 1 << 1,
    kLighting = 1 << 2,
    kKeyMap = 1 << 3,
    kOptionPair = 1 << 4,
    kOled = 1 << 5,
    kVibrationStrength = 1 << 6,
};

// A byte range of a record and the sections it belongs to.
struct FieldRange {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint8_t sections = 0;
};

// The tables are built as constexpr variables, so a layout that adds more ranges than Capacity
// fails to compile instead of writing past the array. Unused entries at the end stay out of View
// through count.
template <std::size_t Capacity>
struct FieldTable {
    std::array<FieldRange, Capacity> ranges{};
    std::size_t count = 0;

    constexpr void Add(FieldRange range) { ranges[count++] = range; }
    constexpr std::span<const FieldRange> View() const { return {ranges.data(), count}; }
};

// The presence of vibrationMode stands for the whole vibration group: the tables then also name
// vibrationStrength, oledPixels and the key's leftMacroVibration, so a layout with the first must
// have them all to compile.
template <class T>
constexpr bool kHasVibration = requires(const T& profile) {
    profile.vibrationMode;
};

// A macro because offsetof needs the member's name as written; nested names such as
// head.liftOption work too. The size comes from an unevaluated expression, so no profile object is
// made.
#define VELQOR_FIELD(Type, member, sections)                                                       \
    FieldRange {                                                                                   \
        offsetof(Type, member), sizeof(std::declval<const Type&>().member), sections               \
    }

// The compared settings of layout P and their sections; fields the table leaves out (name,
// programs, countdown, colour table, reserved bytes) never count as a change.
template <class P>
constexpr FieldTable<40> SettingsFields() {
    constexpr bool kXy = requires(const P& profile) {
        profile.dpiY;
    };
    FieldTable<40> table;
    table.Add(VELQOR_FIELD(P, currentDpiLevel, kDpi));
    table.Add(VELQOR_FIELD(P, head.dpiReserved1, kDpi));
    table.Add(VELQOR_FIELD(P, head.liftOption, kDpi));
    table.Add(VELQOR_FIELD(P, head.dpiReserved2, kDpi));
    table.Add(VELQOR_FIELD(P, ripple, kDpi));
    table.Add(VELQOR_FIELD(P, angleSnap, kDpi));
    table.Add(VELQOR_FIELD(P, motionSync, kDpi));
    table.Add(VELQOR_FIELD(P, dpiLevelEnabled, kDpi));
    table.Add(VELQOR_FIELD(P, dpiLevelColors, kDpi));
    // Where dpiY exists, the lighting packet carries the Y values and takes them from dpiLevels
    // for each level whose dpiXyMode is 0. A changed level must therefore resend both packets.
    table.Add(VELQOR_FIELD(P, dpiLevels, kXy ? kDpi | kLighting : kDpi));
    if constexpr (requires(const P& profile) { profile.dpiLevelsCopy; }) {
        table.Add(VELQOR_FIELD(P, dpiLevelsCopy, kDpi));
    }
    if constexpr (requires(const P& profile) { profile.vibrationFlags; }) {
        table.Add(VELQOR_FIELD(P, vibrationFlags, kDpi));
    }
    if constexpr (kXy) {
        table.Add(VELQOR_FIELD(P, dpiXyMode, kDpi | kLighting));
        table.Add(VELQOR_FIELD(P, dpiY, kDpi | kLighting));
        // Unlike dpiY and dpiXyMode, this is read for the DPI packet alone, so it does not mark
        // lighting.
        table.Add(VELQOR_FIELD(P, dpiX, kDpi));
        table.Add(VELQOR_FIELD(P, rateIndexOffice, kPollingRate | kLighting));
        table.Add(VELQOR_FIELD(P, rateIndexHuoli, kPollingRate | kLighting));
        table.Add(VELQOR_FIELD(P, rateIndexChaohe, kPollingRate | kLighting));
        table.Add(VELQOR_FIELD(P, rateIndexGaming, kPollingRate | kLighting));
        table.Add(VELQOR_FIELD(P, angleTuneEnabled, kLighting));
        table.Add(VELQOR_FIELD(P, angleTuneValue, kLighting));
        table.Add(VELQOR_FIELD(P, workMode, kLighting));
        table.Add(VELQOR_FIELD(P, moveWakeup, kLighting));
        table.Add(VELQOR_FIELD(P, rfPower, kLighting));
        table.Add(VELQOR_FIELD(P, glassMode, kLighting));
        table.Add(VELQOR_FIELD(P, noDeepSleep, kLighting));
    }
    table.Add(VELQOR_FIELD(P, rateIndex, kPollingRate));
    if constexpr (requires(const P& profile) { profile.rateIndexHighSpeed; }) {
        table.Add(VELQOR_FIELD(P, rateIndexHighSpeed, kPollingRate));
    }
    table.Add(VELQOR_FIELD(P, lightMode, kLighting));
    table.Add(VELQOR_FIELD(P, lightReserved, kLighting));
    table.Add(VELQOR_FIELD(P, lightBreathSpeed, kLighting));
    table.Add(VELQOR_FIELD(P, lightBrightness, kLighting));
    // debounceValue, and sleepValue and xiumianValue below, travel in the lighting packet, which
    // is why they count as lighting.
    table.Add(VELQOR_FIELD(P, debounceValue, kLighting));
    table.Add(VELQOR_FIELD(P, lightColor, kLighting));
    table.Add(VELQOR_FIELD(P, sleepValue, kLighting));
    table.Add(VELQOR_FIELD(P, xiumianValue, kLighting));
    table.Add(VELQOR_FIELD(P, optionPairValue, kOptionPair));
    if constexpr (kHasVibration<P>) {
        // Sent in bytes 4 and 5 of the option pair packet, hence that section and not the one for
        // vibration strength.
        table.Add(VELQOR_FIELD(P, vibrationMode, kOptionPair));
        table.Add(VELQOR_FIELD(P, vibrationStrength, kVibrationStrength));
        table.Add(VELQOR_FIELD(P, oledPixels, kOled));
    }
    // Covers the whole key records, macro fields included, so a macro edit sets keyMapChanged as
    // well as the slot's macroChanged entry.
    table.Add(VELQOR_FIELD(P, keys, kKeyMap));
    return table;
}

// The macro fields of one key record, relative to the record's start.
template <class P>
constexpr FieldTable<5> MacroFields() {
    using Key = typename P::Key;
    // The section value is 0 throughout, since Compare reports these ranges by button slot and
    // never reads their sections.
    FieldTable<5> table;
    table.Add(VELQOR_FIELD(Key, repeatMode, 0));
    table.Add(VELQOR_FIELD(Key, loopCount, 0));
    // The size is written out so that exactly three bytes count, whatever the size of the member.
    table.Add({offsetof(Key, macroColor), 3, 0}); // red, green, blue
    table.Add(VELQOR_FIELD(Key, actions, 0));
    if constexpr (kHasVibration<P>) {
        table.Add(VELQOR_FIELD(Key, leftMacroVibration, 0));
    }
    return table;
}

#undef VELQOR_FIELD

template <class P>
constexpr FieldTable<40> kSettingsFields = SettingsFields<P>();
template <class P>
constexpr FieldTable<5> kMacroFields = MacroFields<P>();

// The offset is relative to the pointers passed in: the record's start for settings, one key's
// start for macro fields.
bool Differs(const std::uint8_t* a, const std::uint8_t* b, const FieldRange& range) {
    return std::memcmp(a + range.offset, b + range.offset, range.size) != 0;
}

// Both pointers must lead to complete records of layout P. Example: if dpiY alone differs,
// sections becomes 0x01 | 0x04 = 0x05, so dpiChanged, lightingChanged and anyChanged are set and
// the other flags stay false.
template <class P>
ChangeFlags Compare(const std::uint8_t* current, const std::uint8_t* last) {
    std::uint8_t sections = 0;
    for (const FieldRange& range : kSettingsFields<P>.View()) {
        if (Differs(current, last, range)) {
            sections |= range.sections;
        }
    }
    ChangeFlags flags;
    for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
        // Byte position of this slot's key record, to which the offsets in the macro table are
        // added.
        const std::size_t key = offsetof(P, keys) + slot * sizeof(typename P::Key);
        for (const FieldRange& range : kMacroFields<P>.View()) {
            if (Differs(current + key, last + key, range)) {
                flags.macroChanged[slot] = true;
                flags.anyChanged = true;
                // One differing range is enough to mark the slot, and the remaining slots are
                // still checked.
                break;
            }
        }
    }
    flags.anyChanged = flags.anyChanged || sections != 0;
    flags.dpiChanged = (sections & kDpi) != 0;
    flags.pollingRateChanged = (sections & kPollingRate) != 0;
    flags.lightingChanged = (sections & kLighting) != 0;
    flags.keyMapChanged = (sections & kKeyMap) != 0;
    flags.optionPairChanged = (sections & kOptionPair) != 0;
    flags.oledChanged = (sections & kOled) != 0;
    flags.vibrationStrengthChanged = (sections & kVibrationStrength) != 0;
    return flags;
}

} // namespace

// Every member is set by name, so a flag added to ChangeFlags has to be added here too, or a full
// write would leave its section out.
ChangeFlags ChangeFlags::All() {
    ChangeFlags flags;
    flags.anyChanged = flags.dpiChanged = flags.pollingRateChanged = flags.lightingChanged = true;
    flags.keyMapChanged = flags.optionPairChanged = true;
    flags.macroChanged.fill(true);
    flags.oledChanged = flags.vibrationStrengthChanged = true;
    return flags;
}

ChangeFlags FindChangedSections(const ProfileRecord& current, const ProfileRecord& last) {
    if (current.Layout() != last.Layout()) {
        return ChangeFlags::All();
    }
    // The visited profile supplies only its type. The bytes come from both records, which share a
    // layout once the check above has passed.
    return current.Visit([&](const auto& profile) {
        using P = std::remove_cvref_t<decltype(profile)>;
        return Compare<P>(current.Bytes().data(), last.Bytes().data());
    });
}

} // namespace velqor
