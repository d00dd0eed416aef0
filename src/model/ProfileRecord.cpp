/*
 * Owns the byte buffer behind a profile and does its copying, comparing and some of its field
 * access. The layout tag determines the buffer's length, so the two must change together. Fields
 * whose offset depends on the layout are reached through Visit, those in the common head directly.
 */
#include "model/ProfileRecord.h"

#include "model/ModelTable.h"

#include <algorithm>
#include <cstring>

namespace velqor {

ProfileRecord::ProfileRecord(ProfileLayout layout)
    : layout_(layout)
    , bytes_(new std::uint8_t[LayoutInfo(layout).recordSize]()) {}

ProfileRecord::ProfileRecord(const ModelDescriptor& model)
    : ProfileRecord(model.profileLayout) {}

// Lacks the () after the array size that makes the first constructor zero its bytes, so the
// contents are indeterminate until written.
ProfileRecord::ProfileRecord(ProfileLayout layout, Uninitialised)
    : layout_(layout)
    , bytes_(new std::uint8_t[LayoutInfo(layout).recordSize]) {}

std::unique_ptr<ProfileRecord> ProfileRecord::ForOverwrite(ProfileLayout layout) {
    return std::unique_ptr<ProfileRecord>(new ProfileRecord(layout, Uninitialised{}));
}

ProfileRecord::ProfileRecord(const ProfileRecord& other)
    : layout_(other.layout_)
    , bytes_(new std::uint8_t[other.Size()]) {
    std::memcpy(bytes_.get(), other.bytes_.get(), other.Size());
}

ProfileRecord& ProfileRecord::operator=(const ProfileRecord& other) {
    if (this != &other) {
        if (layout_ != other.layout_) {
            // The allocation happens before anything changes, so if it throws, this record is
            // still intact.
            bytes_.reset(new std::uint8_t[other.Size()]);
            layout_ = other.layout_;
        }
        std::memcpy(bytes_.get(), other.bytes_.get(), other.Size());
    }
    return *this;
}

std::u16string_view ProfileRecord::AppPath(std::size_t slot) const {
    return slot < kAppSlotCount ? TextOf(Head().appPaths[slot].path) : std::u16string_view{};
}

bool ProfileRecord::SetAppPath(std::size_t slot, std::u16string_view path) {
    if (slot >= kAppSlotCount) {
        return false;
    }
    SetText(Head().appPaths[slot].path, path);
    return true;
}

std::int32_t& ProfileRecord::CurrentDpiLevel() {
    // The return type is spelled out so that the lambda yields a reference, not a copy. The field
    // stands at 10356 in the compact layout and at 10416 in the XY layout.
    return Visit([](auto& p) -> std::int32_t& { return p.currentDpiLevel; });
}

std::int32_t& ProfileRecord::RateIndex() {
    return Visit([](auto& p) -> std::int32_t& { return p.rateIndex; });
}

std::int32_t& ProfileRecord::LightMode() {
    return Visit([](auto& p) -> std::int32_t& { return p.lightMode; });
}

bool operator==(const ProfileRecord& a, const ProfileRecord& b) {
    return a.layout_ == b.layout_ && std::memcmp(a.bytes_.get(), b.bytes_.get(), a.Size()) == 0;
}

bool ProfileRecord::SameBytes(const ProfileRecord& other, std::size_t offset,
                              std::size_t length) const {
    const std::size_t size = std::min(Size(), other.Size());
    // Testing offset first keeps the subtraction from wrapping, and offset + length, which could
    // overflow, is never formed. With 128548 bytes to compare, offset 128540 allows length 8 but
    // not 9.
    if (offset > size || length > size - offset) {
        return false;
    }
    return std::memcmp(bytes_.get() + offset, other.bytes_.get() + offset, length) == 0;
}

bool ProfileRecord::CopyExceptOledArea(const ProfileRecord& other) {
    if (layout_ != other.layout_) {
        return false;
    }
    const ProfileLayoutInfo& info = Info();
    // The OLED area comes last where it exists, so copying the front part is enough: 128576 of
    // 138816 bytes in the OLED layout.
    const std::size_t head = info.HasOledArea() ? info.oledAreaOffset : info.recordSize;
    std::memcpy(bytes_.get(), other.bytes_.get(), head);
    return true;
}

} // namespace velqor
