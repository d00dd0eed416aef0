#pragma once

// One profile, held as the raw bytes of its layout, with typed access through that layout.

#include "model/ProfileLayout.h"
#include "model/ProfileRecords.h"
#include "model/Text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace velqor {

struct ModelDescriptor;

class ProfileRecord {
public:
    // A zero-filled record of the layout.
    explicit ProfileRecord(ProfileLayout layout);
    // A zero-filled record of the model's layout.
    explicit ProfileRecord(const ModelDescriptor& model);

    // A record whose bytes are left for the caller to fill (a file read, say) before any use.
    static std::unique_ptr<ProfileRecord> ForOverwrite(ProfileLayout layout);

    ProfileRecord(const ProfileRecord& other);
    ProfileRecord& operator=(const ProfileRecord& other);
    ProfileRecord(ProfileRecord&&) noexcept = default;
    ProfileRecord& operator=(ProfileRecord&&) noexcept = default;

    ProfileLayout Layout() const { return layout_; }
    const ProfileLayoutInfo& Info() const { return LayoutInfo(layout_); }
    std::size_t Size() const { return Info().recordSize; }

    std::span<std::uint8_t> Bytes() { return {bytes_.get(), Size()}; }
    std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), Size()}; }

    // Calls f with the record as its layout's struct (CompactProfile&, ..., XyProfile&).
    template <class F>
    decltype(auto) Visit(F&& f);
    template <class F>
    decltype(auto) Visit(F&& f) const;

    // The record as P, or null when the record has another layout.
    template <class P>
    P* As() {
        return layout_ == P::kLayout ? std::launder(reinterpret_cast<P*>(bytes_.get())) : nullptr;
    }
    template <class P>
    const P* As() const {
        return layout_ == P::kLayout ? std::launder(reinterpret_cast<const P*>(bytes_.get()))
                                     : nullptr;
    }

    ProfileHead& Head() { return *std::launder(reinterpret_cast<ProfileHead*>(bytes_.get())); }
    const ProfileHead& Head() const {
        return *std::launder(reinterpret_cast<const ProfileHead*>(bytes_.get()));
    }

    std::u16string_view Name() const { return TextOf(Head().name); }
    void SetName(std::u16string_view name) { SetText(Head().name, name); }
    // The program bound to slot 0 .. 8; empty when the slot is free or out of range.
    std::u16string_view AppPath(std::size_t slot) const;
    // Binds slot 0 .. 8 (at most 499 units); false for a slot out of range.
    bool SetAppPath(std::size_t slot, std::u16string_view path);

    // The fields the device events write, in every layout.
    std::int32_t& CurrentDpiLevel();
    std::int32_t& RateIndex();
    std::int32_t& LightMode();

    // Raw comparison: all bytes, or one byte range (false when it reaches past the record).
    friend bool operator==(const ProfileRecord& a, const ProfileRecord& b);
    bool SameBytes(const ProfileRecord& other, std::size_t offset, std::size_t length) const;

    // Copies another record of the same layout over this one; the OLED area is left as it is.
    // False (nothing copied) when the layouts differ.
    bool CopyExceptOledArea(const ProfileRecord& other);

private:
    struct Uninitialised {};
    ProfileRecord(ProfileLayout layout, Uninitialised);

    template <class P>
    P& Unchecked() {
        return *std::launder(reinterpret_cast<P*>(bytes_.get()));
    }
    template <class P>
    const P& Unchecked() const {
        return *std::launder(reinterpret_cast<const P*>(bytes_.get()));
    }

    ProfileLayout layout_;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

// The page's profile list: heap records owned by the list, in list order.
using ProfileList = std::vector<std::unique_ptr<ProfileRecord>>;

template <class F>
decltype(auto) ProfileRecord::Visit(F&& f) {
    switch (layout_) {
    case LAYOUT_COMPACT:
        return std::forward<F>(f)(Unchecked<CompactProfile>());
    case LAYOUT_STANDARD:
        return std::forward<F>(f)(Unchecked<StandardProfile>());
    case LAYOUT_OLED:
        return std::forward<F>(f)(Unchecked<OledProfile>());
    case LAYOUT_XY:
        break;
    }
    return std::forward<F>(f)(Unchecked<XyProfile>());
}

template <class F>
decltype(auto) ProfileRecord::Visit(F&& f) const {
    switch (layout_) {
    case LAYOUT_COMPACT:
        return std::forward<F>(f)(Unchecked<CompactProfile>());
    case LAYOUT_STANDARD:
        return std::forward<F>(f)(Unchecked<StandardProfile>());
    case LAYOUT_OLED:
        return std::forward<F>(f)(Unchecked<OledProfile>());
    case LAYOUT_XY:
        break;
    }
    return std::forward<F>(f)(Unchecked<XyProfile>());
}

} // namespace velqor
