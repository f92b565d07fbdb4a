/*
 * Loads and saves the profile store, a header block followed by profile records, and keeps a
 * separate unsent mark file beside it. Loading mends each profile and resets an out-of-range
 * selection, then gives a missing or unusable store one default profile and saves it at once.
 * Saving builds the image inside StoreFile::Write, copying the list only under the owner's guard
 * when one is given.
 */
#include "storage/ProfileStore.h"

#include <memory>
#include <system_error>

#include "device/model/ProfileChecks.h"
#include "device/model/RecordImage.h"
#include "device/model/StoredValues.h"
#include "device/model/TextField.h"
#include "storage/RecordNames.h"

namespace orvex::storage {

ProfileStore::ProfileStore(const std::filesystem::path& dataDirectory, DescriptorWriter write)
    : file_(StoreFolder(dataDirectory) / kFileName,
            {sizeof(ProfileStoreHeader), sizeof(ProfileRecord), kMaxStoredProfiles}, std::move(write)),
      unsentMark_(StoreFolder(dataDirectory) / kUnsentMarkName) {}

StoreLoadReport ProfileStore::LoadProfileStore(ProfileList& profiles, std::u16string_view addProfileText) {
    StoreLoadReport report = file_.Load([&profiles](std::span<const std::byte> header,
                                                    std::span<const std::byte> records, StoreLoadReport& found) {
        ReadImage(profiles.Header(), header);
        AppendRecordImages(profiles, records);
        for (std::size_t index = 0; index < profiles.Size(); ++index) {
            ProfileRecord& profile = profiles.At(index);
            const bool countsCut = ClampEventCounts(profile);
            // countsCut is taken first and MendProfile sits left of the ||, so both corrections
            // run on every profile; either one marks the record as corrected.
            if (!MendProfile(profile).Sound() || countsCut) {
                ++found.recordsCorrected;
            }
        }
        if (profiles.Current() == nullptr) {
            // For example, a stored index of 7 with five profiles selects the first one.
            profiles.Select(0);
            found.indexReset = true;
        }
    });
    const bool afresh = report.condition == StoreCondition::Missing || report.condition == StoreCondition::Unusable;
    // An inaccessible store also gets the default profile in memory, but only a missing or
    // unusable one is saved over, so a file that could not be read is not replaced.
    if (afresh || report.condition == StoreCondition::Inaccessible) {
        profiles.Header().currentProfileIndex = 0;
        profiles.Header().reserved.fill(std::byte{0});
        CreateDefaultProfile(profiles, addProfileText);
    }
    if (afresh) {
        std::string saveError;
        if (!SaveProfileStore(profiles, saveError)) {
            AddError(report.error, saveError);
        }
    }
    return report;
}

SaveOutcome ProfileStore::SaveProfileStore(const ProfileList& profiles, std::string& error, const ListGuard& guard) {
    const auto join = [&profiles](std::vector<std::byte>& image) {
        JoinRecordImages(ImageOf(profiles.Header()), profiles, image);
    };
    return file_.Write(
        [&] {
            std::vector<std::byte> image;
            if (!guard) {
                join(image);
                return image;
            }
            // Under the guard the list is only copied, into memory allocated and touched before
            // it: mapping and faulting in megabytes for a large store would hold the owner's
            // lock (the window's thread waits for it) many times longer than the copy.
            std::size_t size = 0;
            // Measuring and joining are two separate guarded steps, with the allocation between
            // them done outside the lock.
            guard([&] { size = JoinedImageSize(sizeof(ProfileStoreHeader), profiles); });
            image.assign(size, std::byte{});
            guard([&] { join(image); });
            return image;
        },
        error);
}

bool ProfileStore::MarkedUnsent() const {
    std::error_code error;
    return std::filesystem::is_regular_file(unsentMark_, error);
}

bool ProfileStore::MarkUnsent(bool unsent, std::string& error) {
    if (unsent) {
        // An existing mark is kept as it is; otherwise an empty file is written atomically.
        return MarkedUnsent() || WriteFileAtomically(unsentMark_, {}, error);
    }
    // A mark that is already absent counts as success, since RemoveFile treats a missing file as
    // no failure.
    return RemoveFile(unsentMark_, error);
}

ProfileRecord& CreateDefaultProfile(ProfileList& profiles, std::u16string_view addProfileText) {
    auto profile = std::make_unique<ProfileRecord>();
    ApplyDefaults(*profile);
    // The name is chosen before the append, so its number is the list's old length plus one.
    WriteTextField(profile->name, NewRecordName(profiles, addProfileText));
    return profiles.Append(std::move(profile));
}

}  // namespace orvex::storage
