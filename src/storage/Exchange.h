#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "device/model/MacroRecord.h"
#include "device/model/ProfileRecord.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileList.h"

namespace orvex::storage {

// Exchange files carry one record image: a profile file ("*.pro") 32992 bytes, a macro file
// ("*.macro") 240 bytes. Imports never overwrite: the record joins its list under a free name.

// Writes profile (as it is in memory) to file, atomically.
bool ExportProfile(const ProfileRecord& profile, const std::filesystem::path& file, std::string& error);

// Writes macro to file, atomically.
bool ExportMacro(const MacroRecord& macro, const std::filesystem::path& file, std::string& error);

// How an imported file was found.
struct ImportedFile {
    bool shortFile = false;       // shorter than a record; the missing bytes read as zero
    bool countsCorrected = false;  // damaged: impossible event counts were put into range
};

struct ImportedProfile : ImportedFile {
    std::size_t index = 0;        // position of the new profile in the profile list
    std::size_t macrosAdded = 0;  // library macros made from its macro buttons, now last in macros
};

// Appends the profile of file to profiles under a free name and re-links its macro buttons:
// every button 0..17 that holds a macro adds that macro to the library under a free name, and
// the button takes that name and the new library position. Nothing changes when the file cannot
// be read. Changes the lists only: the caller saves the library (when a macro was added) and
// the store, and undoes the import when either save fails.
std::optional<ImportedProfile> ImportProfile(const std::filesystem::path& file, ProfileList& profiles,
                                             MacroLibrary& macros, std::string& error);

struct ImportedMacro : ImportedFile {
    std::size_t index = 0;  // position of the new macro in the library
};

// Appends the macro of file to macros under a free name; the caller saves the library. Nothing
// changes when the file cannot be read.
std::optional<ImportedMacro> ImportMacro(const std::filesystem::path& file, MacroLibrary& macros, std::string& error);

}  // namespace orvex::storage
