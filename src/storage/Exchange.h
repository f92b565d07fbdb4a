#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "device/model/MacroRecord.h"
#include "device/model/ProfileRecord.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileList.h"
#include "storage/ProfileStore.h"

namespace orvex::storage {

// Exchange files carry one record image: a profile file ("*.pro") 32992 bytes, a macro file
// ("*.macro") 240 bytes. Imports never overwrite: the record joins its list under a free name.
// An import takes only a file that is exactly one record long and, for a profile, keeps the
// rules of CheckProfile: every setting within its range and a left click on some button. Any
// other file is damaged or not an exchange file, and taking it could leave the mouse unable to
// click; it is refused and nothing changes.

// Writes profile (as it is in memory) to file, atomically (WriteFileAtomically). Temporaries that
// earlier exports to file left when the program was killed are removed first
// (RemoveStaleTemporaries).
bool ExportProfile(const ProfileRecord& profile, const std::filesystem::path& file, std::string& error);

// Writes macro to file as ExportProfile writes a profile.
bool ExportMacro(const MacroRecord& macro, const std::filesystem::path& file, std::string& error);

// Why an import refused a file.
enum class RecordFault {
    None,
    NotOneRecord,  // longer or shorter than one record
    OutOfRange,    // a setting of the profile holds a value outside its range
    NoLeftClick,   // no button of the profile does a left click
};

// How an imported file was found.
struct ImportedFile {
    bool countsCorrected = false;           // damaged: impossible event counts were put into range
    RecordFault fault = RecordFault::None;  // why the file was refused (ReadProfileFile, ReadMacroFile)
};

struct ImportedProfile : ImportedFile {
    std::size_t index = 0;        // position of the new profile in the profile list
    std::size_t macrosAdded = 0;  // library macros made from its macro buttons, now last in macros
};

// Appends the profile of file to profiles under a free name and re-links its macro buttons:
// every button 0..17 that holds a macro links to the library macro an earlier import of that
// macro made (or the one it was exported from), when the library holds one with the same
// events, event count and loop count under the button's macro name or that name with a
// free-name suffix ("Combo_2", ignoring case; the name itself first); otherwise it adds the
// macro to the library under a free name. The button takes the library macro's name and
// position. Nothing changes when the file cannot be read or is refused. Changes the lists only:
// the caller saves the library (when a macro was added) and the store, and undoes the import
// when either save fails.
std::optional<ImportedProfile> ImportProfile(const std::filesystem::path& file, ProfileList& profiles,
                                             MacroLibrary& macros, std::string& error);

struct ImportedMacro : ImportedFile {
    std::size_t index = 0;  // position of the new macro in the library
};

// The lists' side of an import, for a record already read (found tells how): the profile joins
// profiles under a free name and its macro buttons' macros join macros as ImportProfile says;
// the macro joins macros under a free name. Changes the lists only.
ImportedProfile AddImportedProfile(std::unique_ptr<ProfileRecord> profile, const ImportedFile& found,
                                   ProfileList& profiles, MacroLibrary& macros);
ImportedMacro AddImportedMacro(std::unique_ptr<MacroRecord> macro, const ImportedFile& found, MacroLibrary& macros);

// Whether the lists take an import within what their files are read back with
// (kMaxStoredProfiles, kMaxStoredMacros): one more profile, and the macros of its macro buttons;
// or one more macro. Otherwise error says which list is full. An import tried on copies of the
// lists asks again when it joins the lists themselves, under the guard that changes them, since
// they may have grown meanwhile.
bool ImportedProfileFits(const ProfileRecord& profile, const ProfileList& profiles, const MacroLibrary& macros,
                         std::string& error);
bool ImportedMacroFits(const MacroLibrary& macros, std::string& error);

// Appends the macro of file to macros under a free name; the caller saves the library. Nothing
// changes when the file cannot be read.
std::optional<ImportedMacro> ImportMacro(const std::filesystem::path& file, MacroLibrary& macros, std::string& error);

// An import kept in the stores at once, all or nothing, as the window and orvexctl do it. The
// file is read first (ReadProfileFile, ReadMacroFile: the record of the file, or nothing with
// the reason in error, naming the file, and in found.fault when the file was refused for what
// it holds), then the record joins its list and the files are saved
// (KeepImportedProfile, KeepImportedMacro). When a save fails the lists are as they were before,
// the files hold no trace of the import, and error says why.

std::unique_ptr<ProfileRecord> ReadProfileFile(const std::filesystem::path& file, ImportedFile& found,
                                               std::string& error);
std::unique_ptr<MacroRecord> ReadMacroFile(const std::filesystem::path& file, ImportedFile& found, std::string& error);

// The stores of a profile import. guard runs each change and each copy of the profile list
// under its owner's lock (ProfileStore::ListGuard; none: directly), so that the lock is never
// held while a file is read or written.
struct ImportStores {
    ProfileStore& profileStore;
    MacroLibraryStore& macroStore;
    ProfileStore::ListGuard guard;
};

// Adds profile as ImportProfile does, makes it the selected profile, and saves the library (when
// macros were added), then the store: killed between the two saves, the files hold macros that
// no profile uses yet, never a profile whose macro buttons name macros the library lacks. Lists
// that hold as many records as their files are read back with (kMaxStoredProfiles,
// kMaxStoredMacros) take no more.
std::optional<ImportedProfile> KeepImportedProfile(std::unique_ptr<ProfileRecord> profile, const ImportedFile& found,
                                                   ProfileList& profiles, MacroLibrary& macros,
                                                   const ImportStores& stores, std::string& error);

// Adds macro as ImportMacro does and saves the library; a library of kMaxStoredMacros takes no
// more.
std::optional<ImportedMacro> KeepImportedMacro(std::unique_ptr<MacroRecord> macro, const ImportedFile& found,
                                               MacroLibrary& macros, MacroLibraryStore& store, std::string& error);

}  // namespace orvex::storage
