#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/model/RecordImage.h"
#include "storage/FileBytes.h"
#include "storage/RecordList.h"

namespace orvex::storage {

// Folder of the profile store and the macro library below the data folder.
std::filesystem::path StoreFolder(const std::filesystem::path& dataDirectory);

// How a store file was found when it was loaded.
enum class StoreCondition {
    Intact,    // well-formed; all of it was loaded
    Missing,   // no file: the store starts afresh
    Repaired,  // damaged: its complete records were loaded, the rest was left out
    Unusable,  // without a single complete record: starts afresh like a missing one
    // Cannot be read (no permission, not a regular file, larger than a store can be): left where
    // it is and never written over, for the user to look at.
    Inaccessible,
};

// What loading a store found and did, for the caller to report.
struct StoreLoadReport {
    StoreCondition condition = StoreCondition::Intact;
    std::size_t recordsKept = 0;
    std::size_t bytesDropped = 0;        // bytes of the file left unused
    bool indexReset = false;             // the current-profile index was out of range and is now 0
    std::size_t recordsCorrected = 0;    // records mended: impossible values put into range, rules restored
    std::filesystem::path originalCopy;  // where the damaged original is kept, when it was kept
    std::string error;                   // what failed (reading, keeping the original, saving); empty when nothing did
};

// Whether the store a load reported on holds all that its file held: it was intact, or there
// was no file.
bool LoadedWhole(const StoreLoadReport& report);

// Whether the store a load reported on refuses saves: it could not be read, or it is damaged
// and a copy of its original could not be kept.
bool SavesRefused(const StoreLoadReport& report);

// Why a store's changes did not reach the disk.
enum class SaveFailure : std::uint8_t {
    DiskFull,  // no space left on the disk, or the user's quota used up
    ReadOnly,  // a read-only file system, or no permission to write there
    // A damaged store whose original could not be copied aside, or one that could not be read:
    // kept as it is, and not written.
    StoreKept,
    FolderBusy,  // another program holds the data folder's lock
    Other,       // any other error; the error's text gives the system's words
};

// What became of a save: true when the store was written, otherwise why it was not.
class SaveOutcome {
public:
    SaveOutcome() = default;
    explicit SaveOutcome(SaveFailure failure) : failure_(failure) {}

    [[nodiscard]] explicit operator bool() const { return !failure_.has_value(); }
    [[nodiscard]] std::optional<SaveFailure> Failure() const { return failure_; }

private:
    std::optional<SaveFailure> failure_;
};

// A store file: a fixed header (possibly empty) followed by records of one size, at most
// maxRecords of them (a larger file is not read).
struct StoreLayout {
    std::size_t headerSize;
    std::size_t recordSize;
    std::size_t maxRecords;
};

// One store file. A damaged file is never silently replaced: before anything can overwrite it,
// the original is kept beside it as "<name>.bad" (then "<name>.bad.1", "<name>.bad.2", ... when
// those hold something else; a copy with the same content is reused). A file that cannot be read
// at all is never written over, nor is one whose data folder another program holds. Writes are
// atomic and serialised by one lock.
class StoreFile {
public:
    // Takes the header and the complete records of a loaded file; may set report.indexReset and
    // report.recordsCorrected.
    using ImageReader = std::function<void(std::span<const std::byte> header, std::span<const std::byte> records,
                                           StoreLoadReport& report)>;

    StoreFile(std::filesystem::path file, StoreLayout layout, DescriptorWriter write);

    [[nodiscard]] const std::filesystem::path& Path() const { return file_; }

    // Reads the file and hands its usable part to read. A file that holds a header and at least
    // one complete record (or, without a header, nothing at all) is used; a partial tail is
    // dropped. A file that holds no complete record is Unusable and read is not called: the caller
    // starts afresh as for a Missing one. A file that cannot be read is Inaccessible: read is not
    // called and every later Write is refused.
    StoreLoadReport Load(const ImageReader& read);

    // Replaces the file with the image makeImage builds, creating the store folder when needed.
    // The image is built and written under the lock, so concurrent saves never overlap and each
    // writes the state it finds when its turn comes; the list must not change meanwhile (callers
    // guard their changes and saves with their own lock). While the damaged original could not
    // be kept, each write first tries again and is refused if that fails; a file that could not
    // be read is never written. A failure says why in its outcome, and in error with the
    // system's words.
    SaveOutcome Write(const std::function<std::vector<std::byte>()>& makeImage, std::string& error);

    // Another program holds the data folder's lock, which this one could not take: every later
    // write is refused (SaveFailure::FolderBusy) and the file stays as that program leaves it.
    void RefuseWrites();

private:
    // Why every write is refused.
    struct Refusal {
        SaveFailure cause;
        std::string reason;
    };

    // Reads the file, or says why it cannot be read (error empty when it does not exist).
    std::optional<std::vector<std::byte>> ReadWhole(std::string& error) const;
    std::filesystem::path KeepDamagedOriginal(std::string& error);
    std::filesystem::path CopyAside(const std::vector<std::byte>& content, std::string& error) const;
    [[nodiscard]] std::filesystem::path AsideName(unsigned number) const;

    std::filesystem::path file_;
    StoreLayout layout_;
    DescriptorWriter write_;
    std::mutex mutex_;
    // The content of a damaged original until a copy of it is kept.
    std::optional<std::vector<std::byte>> damaged_;
    // Set when the file could not be read, or another program holds the data folder: it is then
    // never written.
    std::optional<Refusal> refusal_;
};

// Appends one record per sizeof(Record) bytes of images.
template <class Record>
void AppendRecordImages(RecordList<Record>& records, std::span<const std::byte> images) {
    for (std::size_t offset = 0; offset + sizeof(Record) <= images.size(); offset += sizeof(Record)) {
        auto record = std::make_unique<Record>();
        ReadImage(*record, images.subspan(offset, sizeof(Record)));
        records.Append(std::move(record));
    }
}

// The size of the image JoinRecordImages makes.
template <class Record>
std::size_t JoinedImageSize(std::size_t prefixSize, const RecordList<Record>& records) {
    return prefixSize + records.Size() * sizeof(Record);
}

// Puts the images of all records, in list order, after prefix into image, reusing its storage.
template <class Record>
void JoinRecordImages(std::span<const std::byte> prefix, const RecordList<Record>& records,
                      std::vector<std::byte>& image) {
    image.clear();
    image.reserve(JoinedImageSize(prefix.size(), records));
    image.insert(image.end(), prefix.begin(), prefix.end());
    for (std::size_t index = 0; index < records.Size(); ++index) {
        const auto bytes = ImageOf(records.At(index));
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
}

// The images of all records, in list order, after prefix.
template <class Record>
std::vector<std::byte> JoinRecordImages(std::span<const std::byte> prefix, const RecordList<Record>& records) {
    std::vector<std::byte> image;
    JoinRecordImages(prefix, records, image);
    return image;
}

// Adds error to the errors already in errors, separated by "; ".
void AddError(std::string& errors, const std::string& error);

}  // namespace orvex::storage
