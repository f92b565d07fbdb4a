/*
 * Reads and writes the macro library file as macro record images with no header, and appends new
 * empty macros under free names. Loading and saving go through one StoreFile whose layout has zero
 * header bytes and at most kMaxStoredMacros records.
 */
#include "storage/MacroLibrary.h"

#include <memory>
#include <utility>

#include "device/model/StoredValues.h"
#include "device/model/TextField.h"
#include "storage/RecordNames.h"

namespace orvex::storage {

MacroLibraryStore::MacroLibraryStore(const std::filesystem::path& dataDirectory, DescriptorWriter write)
    : file_(StoreFolder(dataDirectory) / kFileName, {0, sizeof(MacroRecord), kMaxStoredMacros}, std::move(write)) {}

StoreLoadReport MacroLibraryStore::LoadMacroLibrary(MacroLibrary& macros) {
    return file_.Load(
        [&macros](std::span<const std::byte>, std::span<const std::byte> records, StoreLoadReport& found) {
            AppendRecordImages(macros, records);
            for (std::size_t index = 0; index < macros.Size(); ++index) {
                // Every record in macros is clamped after the append, so recordsCorrected covers
                // the whole list.
                if (ClampEventCount(macros.At(index))) {
                    ++found.recordsCorrected;
                }
            }
        });
}

SaveOutcome MacroLibraryStore::SaveMacroLibrary(const MacroLibrary& macros, std::string& error) {
    return file_.Write([&macros] { return MacroLibraryImage(macros); }, error);
}

SaveOutcome MacroLibraryStore::SaveMacroLibraryImage(std::vector<std::byte> image, std::string& error) {
    // The image is moved out of the captured reference, so this callback can yield it only once.
    return file_.Write([&image] { return std::move(image); }, error);
}

std::vector<std::byte> MacroLibraryImage(const MacroLibrary& macros) { return JoinRecordImages({}, macros); }

MacroRecord& AppendNewMacro(MacroLibrary& macros, std::u16string_view addMacroText) {
    auto macro = std::make_unique<MacroRecord>();
    // The name is chosen before the append, so a library of 3 macros gives addMacroText followed
    // by 4.
    WriteTextField(macro->name, NewRecordName(macros, addMacroText));
    return macros.Append(std::move(macro));
}

MacroRecord& CreateMacro(MacroLibrary& macros, std::u16string_view addMacroText, MacroLibraryStore& store,
                         std::string& saveError) {
    MacroRecord& added = AppendNewMacro(macros, addMacroText);
    // The outcome is not checked: the macro stays in the list whether or not the save succeeds,
    // and only saveError tells of a failure.
    store.SaveMacroLibrary(macros, saveError);
    return added;
}

}  // namespace orvex::storage
