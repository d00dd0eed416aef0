/*
 * Checks the reading of HID report descriptors: which top-level collections they declare and how
 * long each numbered report is. Tables pair raw descriptor bytes with the expected result,
 * including damaged input, which must keep whatever was complete before the damage. The last test
 * uses such lengths to decide whether a collection takes an input report and to pad outgoing ones.
 */
#include "platform/hid/ReportDescriptor.h"

#include <gtest/gtest.h>
#include <vector>

namespace velqor::hid {
namespace {

TEST(ReportDescriptorTest, FindsTheTopLevelCollections) {
    struct Row {
        const char* name;
        std::vector<std::uint8_t> descriptor;
        // Each entry is a usage page followed by a usage, in the order of the descriptor. Nested
        // collections add none.
        std::vector<Usage> collections;
    };
    const std::vector<Row> rows = {
        {"empty", {}, {}},
        {"mouse with a nested physical collection",
         {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00,
          0x05, 0x09, 0x19, 0x01, 0x29, 0x05, 0x81, 0x02, 0xC0, 0xC0},
         {{0x0001, 0x0002}}},
        {"two vendor collections",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x91,
          0x02, 0xC0, 0x05, 0x0B, 0x09, 0x00, 0xA1, 0x01, 0xB1, 0x02, 0xC0},
         {{0xFF00, 0x0001}, {0x000B, 0x0000}}},
        {"four-byte usage carries its page",
         {0x0B, 0x01, 0x00, 0x0A, 0x00, 0xA1, 0x01, 0xC0},
         {{0x000A, 0x0001}}},
        {"first of several usages",
         {0x05, 0x01, 0x09, 0x06, 0x09, 0x02, 0xA1, 0x01, 0xC0},
         {{0x0001, 0x0006}}},
        {"long item skipped",
         {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0xC0},
         {{0x000C, 0x0001}}},
        {"cut inside an item keeps what came before",
         {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0x06, 0x00},
         {{0x0001, 0x0002}}},
        {"stray end collection",
         {0xC0, 0x05, 0x0A, 0x09, 0x00, 0xA1, 0x01, 0xC0},
         {{0x000A, 0x0000}}},
    };
    for (const Row& row : rows) {
        // The row name is printed on failure, since the bytes alone would not tell which case
        // broke.
        EXPECT_EQ(TopLevelCollections(row.descriptor), row.collections) << row.name;
    }
}

// Lengths as hidraw moves the reports: the id byte, then the data bits of every main item of
// that id and type inside the collection, rounded up to whole bytes.
TEST(ReportDescriptorTest, DeclaredReportLengthsPerCollectionAndId) {
    struct Row {
        const char* name;
        std::vector<std::uint8_t> descriptor;
        // Holds one element per collection. A row with {{}} therefore expects one collection
        // without numbered reports, which is different from no collection at all.
        std::vector<ReportLengths> reports;
    };
    // Lengths are kept apart by type as well as by id: in the third row id 4 is 64 bytes as input
    // but 65 as output.
    const std::vector<Row> rows = {
        {"unnumbered reports are not listed",
         {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, 0xC0},
         {{}}},
        {"items of one id add up, bits rounded up",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x75, 0x01, 0x95, 0x05, 0x81,
          0x02, 0x75, 0x02, 0x95, 0x01, 0x81, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xC0},
         {{.input = {{3, 1 + 3}}}}},
        {"three types, ids shared between them",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x04, 0x75, 0x08, 0x96, 0x40,
          0x00, 0x91, 0x02, 0x95, 0x3F, 0x81, 0x02, 0x85, 0x09, 0xB1, 0x02, 0xC0},
         {{.input = {{4, 64}}, .output = {{4, 65}}, .feature = {{9, 64}}}}},
        {"report id and sizes carry into the next collection; push and pop",
         {0x05, 0x0B, 0x09, 0x00, 0xA1, 0x01, 0x85, 0x06, 0x75, 0x08, 0x95, 0x08, 0xA4, 0x95,
          0x02, 0xB1, 0x02, 0xB4, 0xC0, 0x05, 0x0A, 0x09, 0x00, 0xA1, 0x01, 0xB1, 0x02, 0xC0},
         {{.feature = {{6, 3}}}, {.feature = {{6, 9}}}}},
        {"a collection the damage leaves open keeps what it declared",
         {0x05, 0x0A, 0x09, 0x00, 0xA1, 0x01, 0x85, 0x03, 0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x85},
         {{.input = {{3, 5}}}}},
    };
    for (const Row& row : rows) {
        std::vector<ReportLengths> reports;
        // Only the lengths are compared here; the order of the collections still counts.
        for (const CollectionDescription& collection : DescribeCollections(row.descriptor)) {
            reports.push_back(collection.reports);
        }
        EXPECT_EQ(reports, row.reports) << row.name;
    }
}

TEST(ReportDescriptorTest, ReportsOfACollectionAreTakenAndPaddedByTheirId) {
    // Lengths include the id byte, so {6, 9} means the id and eight bytes of data.
    const ReportLengths control{.input = {{4, 64}}, .output = {{4, 65}}, .feature = {{6, 9}}};
    const std::vector<std::uint8_t> event{3, 0x72, 0x41, 0x64, 0x00};
    const std::vector<std::uint8_t> reply{4, 0x00, 0xC1, 0x01};
    // The first byte is the id. Input declares only id 4, so a report that starts with 3 belongs
    // elsewhere.
    EXPECT_FALSE(control.TakesInput(event));
    // Just four bytes of the declared 64, and still taken: the id decides, not the length.
    EXPECT_TRUE(control.TakesInput(reply));
    // An empty report has no id to match.
    EXPECT_FALSE(control.TakesInput({}));
    EXPECT_TRUE(ReportLengths{}.TakesInput(event)) << "nothing declared: nothing to tell apart";

    const std::vector<std::uint8_t> rate{6, 0x09, 0x01};
    // Three bytes grow to the declared nine by adding six zeros at the end.
    EXPECT_EQ(control.Padded(ReportType::Feature, rate),
              (std::vector<std::uint8_t>{6, 0x09, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(control.Padded(ReportType::Output, rate), rate) << "6 is no output report";
    // The same id is 64 long as input, so a result of 65 shows that the length is looked up by
    // type.
    EXPECT_EQ(control.Padded(ReportType::Output, reply).size(), 65u);
    // Filled with 4, so its id is a declared output report, but its 70 bytes exceed the declared
    // 65.
    const std::vector<std::uint8_t> longer(70, 4);
    EXPECT_EQ(control.Padded(ReportType::Output, longer), longer) << "never cut";
}

} // namespace
} // namespace velqor::hid
