#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "device/model/MacroRecord.h"
#include "storage/FileBytes.h"
#include "storage/RecordList.h"
#include "storage/StoreFile.h"

namespace orvex::storage {

// The most macros a library holds; a larger file is not read.
inline constexpr std::size_t kMaxStoredMacros = 10000;

// The user's macros in library order.
using MacroLibrary = RecordList<MacroRecord>;

// The macro library "ms_1/macro.data" below the data folder: the macros' record images back to
// back, no header; an empty library is an empty file.
class MacroLibraryStore {
public:
    // The library's name in the store folder.
    static constexpr const char* kFileName = "macro.data";

    explicit MacroLibraryStore(const std::filesystem::path& dataDirectory, DescriptorWriter write = WriteAll);

    [[nodiscard]] const std::filesystem::path& Path() const { return file_.Path(); }

    // Fills macros (empty) from the file. A partial last record is dropped and impossible event
    // counts are put into range; a missing file, one without a complete record or one that
    // cannot be read leaves the library empty and creates no file.
    StoreLoadReport LoadMacroLibrary(MacroLibrary& macros);

    // Rewrites the file; the old file stays as it was when this fails.
    SaveOutcome SaveMacroLibrary(const MacroLibrary& macros, std::string& error);
    // Rewrites the file with image, a MacroLibraryImage taken earlier; as SaveMacroLibrary.
    SaveOutcome SaveMacroLibraryImage(std::vector<std::byte> image, std::string& error);
    // Every later save is refused: another program holds the data folder (StoreFile::RefuseWrites).
    void RefuseWrites() { file_.RefuseWrites(); }

private:
    StoreFile file_;
};

// The content of the library's file: the macros' record images back to back.
std::vector<std::byte> MacroLibraryImage(const MacroLibrary& macros);

// Appends an empty macro with a free name (addMacroText followed by the library's length plus
// one, with "_1", "_2", ... added while taken) and returns it; the caller saves the library.
MacroRecord& AppendNewMacro(MacroLibrary& macros, std::u16string_view addMacroText);

// Appends an empty macro with a free name (addMacroText, the "add_macro_text" language text,
// followed by the library's length plus one, with "_1", "_2", ... added while taken) and saves
// the library; saveError says why a failed save failed. Returns the new macro.
MacroRecord& CreateMacro(MacroLibrary& macros, std::u16string_view addMacroText, MacroLibraryStore& store,
                         std::string& saveError);

}  // namespace orvex::storage
