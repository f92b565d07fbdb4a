#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "device/model/ProfileRecord.h"
#include "storage/FileBytes.h"
#include "storage/ProfileList.h"
#include "storage/StoreFile.h"

namespace orvex::storage {

// The most profiles a store holds; a larger file is not read.
inline constexpr std::size_t kMaxStoredProfiles = 1000;

// The profile store "ms_1/pro.data" below the data folder: the header block, then every
// profile's record image in list order. The number of profiles follows from the file length.
class ProfileStore {
public:
    // The names of the store and of its mark (MarkUnsent) in the store folder.
    static constexpr const char* kFileName = "pro.data";
    static constexpr const char* kUnsentMarkName = "unsent";

    explicit ProfileStore(const std::filesystem::path& dataDirectory, DescriptorWriter write = WriteAll);

    [[nodiscard]] const std::filesystem::path& Path() const { return file_.Path(); }

    // Fills profiles (empty) from the file. A damaged file keeps its complete records, an
    // out-of-range current index becomes 0, impossible event counts are put into range and each
    // record is mended to keep the rules of CheckProfile (MendProfile: values out of range take
    // their factory values, and a profile without a left click gets it back on button 1); the
    // report counts the records that changed as recordsCorrected. A
    // missing or unusable store gets a zero header and one default profile named after
    // addProfileText (the "add_profile_text" language text), and is saved at once; an
    // inaccessible one gets the same in memory only and is never saved.
    StoreLoadReport LoadProfileStore(ProfileList& profiles, std::u16string_view addProfileText);

    // Runs a look at the profiles while nobody can change them (under their owner's lock).
    using ListGuard = std::function<void(const std::function<void()>& look)>;

    // Rewrites the file from the header and the profiles; the old file stays as it was when this
    // fails. Safe to call from several threads (see StoreFile::Write): with guard, the profiles
    // are looked at only under it, once for the image's size and once to copy them into memory
    // made between the two, and the file is written without it, so the owner's lock is held
    // neither while the disk works nor while megabytes are allocated.
    SaveOutcome SaveProfileStore(const ProfileList& profiles, std::string& error, const ListGuard& guard = {});
    // Every later save is refused: another program holds the data folder (StoreFile::RefuseWrites).
    void RefuseWrites() { file_.RefuseWrites(); }

    // The mark "ms_1/unsent" beside the store: present while the store holds edits the mouse was
    // not confirmed to have, so that the next start sends them as soon as the mouse can be
    // reached. A mark that cannot be looked at counts as absent.
    [[nodiscard]] bool MarkedUnsent() const;
    // Sets or clears the mark; false, with the reason in error, when that fails.
    bool MarkUnsent(bool unsent, std::string& error);

private:
    StoreFile file_;
    std::filesystem::path unsentMark_;
};

// Appends a profile with the factory settings and a free name: addProfileText followed by the
// list's length plus one, with "_1", "_2", ... added while that is taken.
ProfileRecord& CreateDefaultProfile(ProfileList& profiles, std::u16string_view addProfileText);

}  // namespace orvex::storage
