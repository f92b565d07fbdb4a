#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/model/ProfileRecord.h"
#include "storage/RecordList.h"

namespace orvex::storage {

inline constexpr std::size_t kProfileStoreReservedBytes = 5 * sizeof(ProfileRecord);

// The block in front of the profiles in the profile store.
struct ProfileStoreHeader {
    std::uint32_t currentProfileIndex = 0;  // position of the selected profile in the list
    std::array<std::byte, kProfileStoreReservedBytes> reserved{};  // read by nothing; carried through unchanged
};

static_assert(sizeof(ProfileStoreHeader) == 164964);
static_assert(offsetof(ProfileStoreHeader, currentProfileIndex) == 0);
static_assert(offsetof(ProfileStoreHeader, reserved) == 4);

// The user's profiles in store order, with the store header that says which one is selected.
class ProfileList : public RecordList<ProfileRecord> {
public:
    ProfileList() : header_(std::make_unique<ProfileStoreHeader>()) {}

    [[nodiscard]] ProfileStoreHeader& Header() { return *header_; }
    [[nodiscard]] const ProfileStoreHeader& Header() const { return *header_; }

    [[nodiscard]] std::size_t CurrentIndex() const { return header_->currentProfileIndex; }

    // The selected profile; nothing while the list is empty.
    [[nodiscard]] ProfileRecord* Current() { return CurrentIndex() < Size() ? &At(CurrentIndex()) : nullptr; }
    [[nodiscard]] const ProfileRecord* Current() const {
        return CurrentIndex() < Size() ? &At(CurrentIndex()) : nullptr;
    }

    void Select(std::size_t index) { header_->currentProfileIndex = static_cast<std::uint32_t>(index); }

private:
    std::unique_ptr<ProfileStoreHeader> header_;  // 161 KB, kept on the heap like the records
};

}  // namespace orvex::storage
