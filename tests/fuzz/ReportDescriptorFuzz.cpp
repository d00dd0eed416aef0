// Feeds arbitrary report descriptors, as a device hands them over, to the descriptor parser and
// checks that every collection's declared lengths stay bounded and padding never cuts a report.

#include "platform/hid/ReportDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velqor::hid;
    const std::span<const std::uint8_t> descriptor(data, size);
    const std::uint8_t report[] = {size > 0 ? data[0] : std::uint8_t{0}, 0x01, 0x02};
    for (const CollectionDescription& collection : DescribeCollections(descriptor)) {
        for (const auto* lengths :
             {&collection.reports.input, &collection.reports.output, &collection.reports.feature}) {
            for (const auto& [id, length] : *lengths) {
                Check(id != 0 && length >= 1 && length <= 1 + 65536);
            }
        }
        Check(collection.reports.Padded(ReportType::Feature, report).size() >= sizeof report);
        collection.reports.TakesInput(report);
    }
    Check(TopLevelCollections(descriptor).size() == DescribeCollections(descriptor).size());
    return 0;
}
