#pragma once

// The fields of the layouts with an OLED page (models 2 and 11).

#include "model/ProfileRecord.h"
#include "model/ProfileRecords.h"

namespace velqor {

// Calls f with the record's OledProfile or XyProfile; false (f not called) for other layouts.
template <class Record, class F>
bool WithOledProfile(Record& record, F&& f) {
    if (auto* p = record.template As<OledProfile>()) {
        f(*p);
        return true;
    }
    if (auto* p = record.template As<XyProfile>()) {
        f(*p);
        return true;
    }
    return false;
}

} // namespace velqor
