#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace orvex::storage {

// An ordered list of records, each its own heap block owned by the list. List order is file
// order and display order. References to records stay valid while records are appended.
template <class Record>
class RecordList {
public:
    [[nodiscard]] std::size_t Size() const { return records_.size(); }
    [[nodiscard]] bool Empty() const { return records_.empty(); }

    [[nodiscard]] Record& At(std::size_t index) { return *records_.at(index); }
    [[nodiscard]] const Record& At(std::size_t index) const { return *records_.at(index); }

    // Takes ownership of record and returns it, now the last entry.
    Record& Append(std::unique_ptr<Record> record) {
        records_.push_back(std::move(record));
        return *records_.back();
    }

    // Drops the record at index; the records after it move up by one.
    void RemoveAt(std::size_t index) { records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index)); }

    // Drops the records from position size on (undoing appends); nothing when it holds fewer.
    void TruncateTo(std::size_t size) {
        if (size < records_.size()) {
            records_.resize(size);
        }
    }

private:
    std::vector<std::unique_ptr<Record>> records_;
};

// Appends a copy of every record of records to copies, in list order.
template <class Record>
void AppendCopies(RecordList<Record>& copies, const RecordList<Record>& records) {
    for (std::size_t index = 0; index < records.Size(); ++index) {
        copies.Append(std::make_unique<Record>(records.At(index)));
    }
}

}  // namespace orvex::storage
