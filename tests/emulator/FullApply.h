#pragma once

// What a mouse receives in a whole apply of a profile, report by report, on one link: the
// sections in the order each model writes them, framed as the sender frames them for the link
// (each packet once, as when every write is acknowledged or answered).

#include "link/protocol/DevicePackets.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"
#include "model/ReceiverTable.h"

#include <cstdint>
#include <vector>

namespace velqor::emulator {

struct ExpectedReport {
    std::vector<std::uint8_t> bytes;
    int pauseAfterMs; // the sender's pause after it
};

std::vector<ExpectedReport> FullApplyReports(const ModelDescriptor& model,
                                             const ProfileRecord& record, LinkKind link,
                                             const PacketContext& context = {});

} // namespace velqor::emulator
