#pragma once

#include "link/protocol/DevicePacket.h"
#include "model/KeyAssignment.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velqor {

inline constexpr std::uint8_t kMacroPageLength = 111;

// Encodes one CMD_MACRO_PAGE of `key`'s macro, starting at action `actionIndex`.
// When the rest does not fit and `mayContinue` is set, the page ends with the continuation mark,
// `morePages` becomes true and `actionIndex` the first action of the next page. Without
// `mayContinue` the page keeps what fits, carries no mark and the remaining actions are dropped.
template <class Key>
DevicePacket BuildMacroPage(const ModelDescriptor& model, const Key& key, std::uint8_t page,
                            int& actionIndex, bool& morePages, bool mayContinue = true);

extern template DevicePacket BuildMacroPage(const ModelDescriptor&, const KeyAssignment&,
                                            std::uint8_t, int&, bool&, bool);
extern template DevicePacket BuildMacroPage(const ModelDescriptor&, const KeyAssignmentXy&,
                                            std::uint8_t, int&, bool&, bool);

// Every page of the macro of button `slot` (0 .. 17), from the slot's first macro page on and
// never past the pages the slot owns. A slot without pages of its own writes page 0 only.
std::vector<DevicePacket> BuildMacroPages(const ModelDescriptor& model, const ProfileRecord& record,
                                          std::size_t slot);

// The number of pages BuildMacroPages gives, built the same way but not kept.
int CountMacroPages(const ModelDescriptor& model, const ProfileRecord& record, std::size_t slot);

} // namespace velqor
