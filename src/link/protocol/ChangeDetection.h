#pragma once

#include "model/ProfileRecord.h"
#include "model/RecordBasics.h"

#include <array>

namespace velqor {

// Which sections a whole apply sends: true = send.
struct ChangeFlags {
    bool anyChanged = false;
    bool dpiChanged = false;
    bool pollingRateChanged = false;
    bool lightingChanged = false;
    bool keyMapChanged = false;
    bool optionPairChanged = false;
    std::array<bool, kButtonCount> macroChanged{};
    bool oledChanged = false;
    bool vibrationStrengthChanged = false;

    // Every section, as a full write sends them.
    static ChangeFlags All();

    friend bool operator==(const ChangeFlags&, const ChangeFlags&) = default;
};

// The sections in which a field of `current` differs, bit for bit, from `last`, the record as
// last written. Records of different layouts differ everywhere.
ChangeFlags FindChangedSections(const ProfileRecord& current, const ProfileRecord& last);

} // namespace velqor
