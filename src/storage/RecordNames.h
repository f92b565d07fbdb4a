#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include "device/model/TextField.h"
#include "storage/RecordList.h"

namespace orvex::storage {

// Profiles and macros are known by their names, the first field of their records, compared
// ignoring letter case.

// Case folding of names, one UTF-16 unit at a time: the capitals of ASCII, Latin-1, basic
// Greek, basic Cyrillic and the full-width Latin letters become small letters; every other
// unit (CJK, symbols, surrogates) stays as it is. Independent of the process locale.
char16_t FoldCase(char16_t unit);

// name with every unit folded: two names are the same ignoring case when their folded forms are
// equal.
std::u16string FoldedName(std::u16string_view name);

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b);

// A name that taken rejects and that fits in units UTF-16 units: name itself (cut to fit) when
// free, otherwise the first of name + "_1", name + "_2", ... that is free, with name cut so the
// suffix stays whole.
std::u16string FreeName(std::u16string_view name, std::size_t units,
                        const std::function<bool(std::u16string_view)>& taken);

// Whether name is one that FreeName(base, units, ...) can give: base itself or base with a
// suffix "_1", "_2", ..., base cut as FreeName cuts it, compared ignoring case.
bool IsFreeNameOf(std::u16string_view name, std::u16string_view base, std::size_t units);

// Units a record's name can hold, leaving room for the terminator.
template <class Record>
inline constexpr std::size_t kNameCapacity = std::tuple_size_v<decltype(Record::name)> - 1;

template <class Record>
std::u16string NameOf(const Record& record) {
    return ReadTextField(record.name);
}

// Position of the first record whose name equals name ignoring case.
template <class Record>
std::optional<std::size_t> FindName(const RecordList<Record>& records, std::u16string_view name) {
    for (std::size_t index = 0; index < records.Size(); ++index) {
        if (SameNameIgnoringCase(NameOf(records.At(index)), name)) {
            return index;
        }
    }
    return std::nullopt;
}

template <class Record>
bool NameExists(const RecordList<Record>& records, std::u16string_view name) {
    return FindName(records, name).has_value();
}

// The names of a list, gathered in one pass, so that whether a name is taken costs one look-up
// instead of a walk through the list. Compares as NameExists does.
class TakenNames {
public:
    template <class Record>
    explicit TakenNames(const RecordList<Record>& records) {
        folded_.reserve(records.Size());
        for (std::size_t index = 0; index < records.Size(); ++index) {
            folded_.insert(FoldedName(NameOf(records.At(index))));
        }
    }

    [[nodiscard]] bool Contains(std::u16string_view name) const { return folded_.contains(FoldedName(name)); }

private:
    std::unordered_set<std::u16string> folded_;
};

// A name for a record joining records, free among them and fitting the name field.
template <class Record>
std::u16string FreeName(const RecordList<Record>& records, std::u16string_view name) {
    const TakenNames taken(records);
    return FreeName(name, kNameCapacity<Record>,
                    [&taken](std::u16string_view candidate) { return taken.Contains(candidate); });
}

// The name a newly created record gets: text followed by the list's length plus one ("Profile3"
// as the third profile), made free and fitting as above.
template <class Record>
std::u16string NewRecordName(const RecordList<Record>& records, std::u16string_view text) {
    return FreeName(records, std::u16string(text) + ToUtf16(std::to_string(records.Size() + 1)));
}

}  // namespace orvex::storage
