/*
 * Fills a macro record's texts to the last unit, stores a count out of range, and expects
 * RepairMacroRecord to correct both and then find nothing more to do.
 */
#include "model/RecordChecks.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace velqor {
namespace {

template <class Record>
void ExpectRepaired(std::int32_t storedCount, std::int32_t repairedCount) {
    auto record = std::make_unique<Record>();
    std::fill(std::begin(record->directory), std::end(record->directory), u'd');
    std::fill(std::begin(record->name), std::end(record->name), u'n');
    record->actionCount = storedCount;
    EXPECT_TRUE(RepairMacroRecord(*record));
    EXPECT_EQ(TextOf(record->directory).size(), 49u);
    EXPECT_EQ(TextOf(record->name).size(), 49u);
    EXPECT_EQ(record->actionCount, repairedCount);
    EXPECT_FALSE(RepairMacroRecord(*record)); // nothing left to repair
}

TEST(RecordChecks, MacroRecordsGetTerminatedNamesAndCountsInRange) {
    // The upper limit is the record's number of action slots, so 230 drops to 190 in
    // LegacyMacroRecord.
    ExpectRepaired<MacroRecord>(60000, 230);
    ExpectRepaired<MacroRecordXy>(-5, 0);
    ExpectRepaired<LegacyMacroRecord>(230, 190);
}

} // namespace
} // namespace velqor
