/*
 * Reads and writes one fixed-layout store file without losing a damaged one. Load reads the whole
 * file through ReadWhole, hands the header and complete records to the caller's reader, and holds
 * a damaged image in damaged_ until CopyAside has written it beside the file. Write, under the
 * same mutex, refuses while refusal_ is set or while that copy still cannot be made, and otherwise
 * replaces the file atomically. The free functions sum up a load report and join error texts.
 */
#include "storage/StoreFile.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace orvex::storage {
namespace {

// What the system's error number of a failed write means to the user.
SaveFailure FailureOf(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
        case EDQUOT:
            return SaveFailure::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return SaveFailure::ReadOnly;
        default:
            return SaveFailure::Other;
    }
}

}  // namespace

std::filesystem::path StoreFolder(const std::filesystem::path& dataDirectory) { return dataDirectory / "ms_1"; }

void AddError(std::string& errors, const std::string& error) {
    if (!errors.empty()) {
        errors += "; ";
    }
    errors += error;
}

bool LoadedWhole(const StoreLoadReport& report) {
    return report.condition == StoreCondition::Intact || report.condition == StoreCondition::Missing;
}

bool SavesRefused(const StoreLoadReport& report) {
    // A damaged store whose original was copied aside may be saved again; without the copy, a save
    // would overwrite the original.
    const bool damaged = report.condition == StoreCondition::Repaired || report.condition == StoreCondition::Unusable;
    return report.condition == StoreCondition::Inaccessible || (damaged && report.originalCopy.empty());
}

StoreFile::StoreFile(std::filesystem::path file, StoreLayout layout, DescriptorWriter write)
    : file_(std::move(file)), layout_(layout), write_(std::move(write)) {}

std::optional<std::vector<std::byte>> StoreFile::ReadWhole(std::string& error) const {
    // Reading one byte more than the largest size tells an oversized file apart: header 16 with
    // 1000 records of 100 allows 100016 bytes, so 100017 read bytes are refused.
    const std::size_t largest = layout_.headerSize + layout_.maxRecords * layout_.recordSize;
    std::string readError;
    auto content = ReadFileBytes(file_, largest + 1, readError);
    if (!content) {
        // A failed read of a file that does not exist leaves error empty, which Load takes as
        // Missing rather than Inaccessible.
        if (FileExists(file_)) {
            error = readError;
        }
        return std::nullopt;
    }
    if (content->size() > largest) {
        error = file_.string() + ": larger than a store can be (" + std::to_string(largest) + " bytes)";
        return std::nullopt;
    }
    return content;
}

StoreLoadReport StoreFile::Load(const ImageReader& read) {
    StoreLoadReport report;
    std::optional<std::vector<std::byte>> content = ReadWhole(report.error);
    if (!content) {
        report.condition = report.error.empty() ? StoreCondition::Missing : StoreCondition::Inaccessible;
        if (report.condition == StoreCondition::Inaccessible) {
            const std::lock_guard lock(mutex_);
            refusal_ = Refusal{SaveFailure::StoreKept,
                               "not written, to keep the store that could not be read: " + report.error};
        }
        return report;
    }
    const std::size_t size = content->size();
    // A partial tail is left out: header 16 and records of 100 with 250 bytes give 2 records, 216
    // bytes used and 34 dropped, so Repaired; 10 bytes give no record, so Unusable.
    const std::size_t records = size < layout_.headerSize ? 0 : (size - layout_.headerSize) / layout_.recordSize;
    // A zero-length file is an empty store only when the layout has no header; with a header it is
    // Unusable with no bytes dropped.
    const bool emptyWithoutHeader = size == 0 && layout_.headerSize == 0;
    if (records == 0 && !emptyWithoutHeader) {
        report.condition = StoreCondition::Unusable;
        report.bytesDropped = size;
    } else {
        const std::size_t used = layout_.headerSize + records * layout_.recordSize;
        const std::span<const std::byte> bytes(*content);
        report.recordsKept = records;
        report.bytesDropped = size - used;
        read(bytes.first(layout_.headerSize), bytes.subspan(layout_.headerSize, used - layout_.headerSize), report);
        // The reader's findings count as damage too, so a well-sized file with a reset index or
        // mended records is also Repaired and copied aside.
        const bool damaged = report.bytesDropped > 0 || report.indexReset || report.recordsCorrected > 0;
        report.condition = damaged ? StoreCondition::Repaired : StoreCondition::Intact;
    }
    if (report.condition == StoreCondition::Repaired || report.condition == StoreCondition::Unusable) {
        const std::lock_guard lock(mutex_);
        damaged_ = std::move(content);
        // The first try to keep the copy is made at load; when it fails, damaged_ stays set and
        // each Write tries again.
        report.originalCopy = KeepDamagedOriginal(report.error);
    }
    return report;
}

SaveOutcome StoreFile::Write(const std::function<std::vector<std::byte>()>& makeImage, std::string& error) {
    const std::lock_guard lock(mutex_);
    if (refusal_) {
        error = refusal_->reason;
        return SaveOutcome(refusal_->cause);
    }
    if (damaged_) {
        std::string keepError;
        if (KeepDamagedOriginal(keepError).empty()) {
            error = "not written, to keep the damaged original: " + keepError;
            return SaveOutcome(SaveFailure::StoreKept);
        }
    }
    std::error_code folderError;
    // Creating the folder first lets the first save after a Missing load succeed; a folder error
    // is reported with the folder's path and mapped like a write error.
    std::filesystem::create_directories(file_.parent_path(), folderError);
    FileError failure;
    if (folderError) {
        failure = {folderError.value(), file_.parent_path().string() + ": " + folderError.message()};
    } else if (WriteFileAtomically(file_, makeImage(), failure, write_)) {
        return {};
    }
    error = failure.text;
    return SaveOutcome(FailureOf(failure.number));
}

void StoreFile::RefuseWrites() {
    const std::lock_guard lock(mutex_);
    refusal_ = Refusal{SaveFailure::FolderBusy, "not written: another program works on the data folder"};
}

std::filesystem::path StoreFile::KeepDamagedOriginal(std::string& error) {
    std::string keepError;
    const std::filesystem::path kept = CopyAside(*damaged_, keepError);
    if (kept.empty()) {
        AddError(error, "cannot keep the damaged original: " + keepError);
    } else {
        // Dropping the kept bytes once the copy exists stops later writes from copying again.
        damaged_.reset();
    }
    return kept;
}

std::filesystem::path StoreFile::CopyAside(const std::vector<std::byte>& content, std::string& error) const {
    for (unsigned number = 0;; ++number) {
        const std::filesystem::path candidate = AsideName(number);
        // When writing a new file fails but the candidate exists, the name is taken and its
        // content is compared; when it is absent the failure is real and the search ends with an
        // empty path.
        if (WriteNewFile(candidate, content, error)) {
            return candidate;
        }
        if (!FileExists(candidate)) {
            return {};
        }
        std::string ignored;
        // Reading one byte past the expected size keeps a longer file from comparing equal; an
        // unreadable candidate differs as well, and the next number is tried.
        if (ReadFileBytes(candidate, content.size() + 1, ignored) == content) {
            return candidate;  // kept by an earlier load of the same damaged file
        }
    }
}

std::filesystem::path StoreFile::AsideName(unsigned number) const {
    std::filesystem::path name = file_;
    name += ".bad";
    // Number 0 gives e.g. "pro.data.bad", later numbers "pro.data.bad.1", "pro.data.bad.2".
    if (number > 0) {
        name += ".";
        name += std::to_string(number);
    }
    return name;
}

}  // namespace orvex::storage
