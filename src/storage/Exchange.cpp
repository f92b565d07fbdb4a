#include "storage/Exchange.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "device/model/RecordImage.h"
#include "device/model/StoredValues.h"
#include "device/model/TextField.h"
#include "storage/FileBytes.h"
#include "storage/RecordNames.h"
#include "storage/StoreFile.h"

namespace orvex::storage {
namespace {

bool ClampCounts(MacroRecord& macro) { return ClampEventCount(macro); }
bool ClampCounts(ProfileRecord& profile) { return ClampEventCounts(profile); }

// The record in file: its first sizeof(Record) bytes, missing bytes zero, impossible event
// counts put into range; nothing when the file cannot be read.
template <class Record>
std::unique_ptr<Record> ReadExchangeFile(const std::filesystem::path& file, ImportedFile& found, std::string& error) {
    const auto bytes = ReadFileBytes(file, sizeof(Record), error);
    if (!bytes) {
        return nullptr;
    }
    auto record = std::make_unique<Record>();
    found.shortFile = !ReadImage(*record, *bytes);
    found.countsCorrected = ClampCounts(*record);
    return record;
}

// Turns the macro of a button of an imported profile into a library macro under a free name,
// which the button takes over together with the macro's library position.
void AddButtonMacroToLibrary(ButtonSlot& slot, MacroLibrary& macros) {
    auto macro = std::make_unique<MacroRecord>();
    WriteTextField(macro->name, FreeName(macros, ReadTextField(slot.macroName)));
    slot.macroName = macro->name;
    macro->loopCount = slot.macroLoopCount;
    macro->eventCount = slot.macroEventCount;
    macro->events = slot.macroEvents;
    macros.Append(std::move(macro));
    slot.macroIndex = static_cast<std::int32_t>(macros.Size() - 1);
}

// The buttons of profile whose macros an import adds to the library.
std::size_t MacroButtonCount(const ProfileRecord& profile) {
    return static_cast<std::size_t>(std::count_if(profile.buttons.begin(), profile.buttons.begin() + kMouseButtonCount,
                                                  [](const ButtonSlot& slot) { return slot.assignment == kKindMacro; }));
}

// Why an import into a store that holds as many records as it can be read back with is refused.
std::string FullError(const std::string& store, std::size_t records) {
    return "the " + store + " holds as many records as it can (" + std::to_string(records) + ")";
}

}  // namespace

ImportedProfile AddImportedProfile(std::unique_ptr<ProfileRecord> profile, const ImportedFile& found,
                                   ProfileList& profiles, MacroLibrary& macros) {
    ImportedProfile imported;
    static_cast<ImportedFile&>(imported) = found;
    WriteTextField(profile->name, FreeName(profiles, ReadTextField(profile->name)));
    ProfileRecord& added = profiles.Append(std::move(profile));
    imported.index = profiles.Size() - 1;
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        if (added.buttons[entry].assignment == kKindMacro) {
            AddButtonMacroToLibrary(added.buttons[entry], macros);
            ++imported.macrosAdded;
        }
    }
    return imported;
}

ImportedMacro AddImportedMacro(std::unique_ptr<MacroRecord> macro, const ImportedFile& found, MacroLibrary& macros) {
    ImportedMacro imported;
    static_cast<ImportedFile&>(imported) = found;
    WriteTextField(macro->name, FreeName(macros, ReadTextField(macro->name)));
    macros.Append(std::move(macro));
    imported.index = macros.Size() - 1;
    return imported;
}

bool ExportProfile(const ProfileRecord& profile, const std::filesystem::path& file, std::string& error) {
    return WriteFileAtomically(file, ImageOf(profile), error);
}

bool ExportMacro(const MacroRecord& macro, const std::filesystem::path& file, std::string& error) {
    return WriteFileAtomically(file, ImageOf(macro), error);
}

std::unique_ptr<ProfileRecord> ReadProfileFile(const std::filesystem::path& file, ImportedFile& found,
                                               std::string& error) {
    return ReadExchangeFile<ProfileRecord>(file, found, error);
}

std::unique_ptr<MacroRecord> ReadMacroFile(const std::filesystem::path& file, ImportedFile& found, std::string& error) {
    return ReadExchangeFile<MacroRecord>(file, found, error);
}

std::optional<ImportedProfile> ImportProfile(const std::filesystem::path& file, ProfileList& profiles,
                                             MacroLibrary& macros, std::string& error) {
    ImportedFile found;
    auto profile = ReadProfileFile(file, found, error);
    if (!profile) {
        return std::nullopt;
    }
    return AddImportedProfile(std::move(profile), found, profiles, macros);
}

std::optional<ImportedMacro> ImportMacro(const std::filesystem::path& file, MacroLibrary& macros, std::string& error) {
    ImportedFile found;
    auto macro = ReadMacroFile(file, found, error);
    if (!macro) {
        return std::nullopt;
    }
    return AddImportedMacro(std::move(macro), found, macros);
}

bool ImportedProfileFits(const ProfileRecord& profile, const ProfileList& profiles, const MacroLibrary& macros,
                         std::string& error) {
    if (profiles.Size() >= kMaxStoredProfiles) {
        error = FullError("profile store", kMaxStoredProfiles);
        return false;
    }
    if (macros.Size() + MacroButtonCount(profile) > kMaxStoredMacros) {
        error = FullError("macro library", kMaxStoredMacros);
        return false;
    }
    return true;
}

bool ImportedMacroFits(const MacroLibrary& macros, std::string& error) {
    if (macros.Size() >= kMaxStoredMacros) {
        error = FullError("macro library", kMaxStoredMacros);
        return false;
    }
    return true;
}

// The store is saved first: a failure there leaves the library untouched. A failure of the
// library then takes the profile out again and writes the store back.
std::optional<ImportedProfile> KeepImportedProfile(std::unique_ptr<ProfileRecord> profile, const ImportedFile& found,
                                                   ProfileList& profiles, MacroLibrary& macros,
                                                   const ImportStores& stores, std::string& error) {
    const auto guarded = [&stores](const std::function<void()>& change) {
        if (stores.guard) {
            stores.guard(change);
        } else {
            change();
        }
    };
    if (!ImportedProfileFits(*profile, profiles, macros, error)) {
        return std::nullopt;
    }
    const std::size_t profilesBefore = profiles.Size();
    const std::size_t macrosBefore = macros.Size();
    const std::size_t currentBefore = profiles.CurrentIndex();
    ImportedProfile imported;
    guarded([&] {
        imported = AddImportedProfile(std::move(profile), found, profiles, macros);
        profiles.Select(imported.index);
    });
    const auto undo = [&] {
        guarded([&] {
            profiles.TruncateTo(profilesBefore);
            profiles.Select(currentBefore);
            macros.TruncateTo(macrosBefore);
        });
    };
    if (!stores.profileStore.SaveProfileStore(profiles, error, stores.guard)) {
        undo();
        return std::nullopt;
    }
    if (imported.macrosAdded > 0 && !stores.macroStore.SaveMacroLibrary(macros, error)) {
        undo();
        std::string undoError;
        if (!stores.profileStore.SaveProfileStore(profiles, undoError, stores.guard)) {
            AddError(error, "and the imported profile stays in the store: " + undoError);
        }
        return std::nullopt;
    }
    return imported;
}

std::optional<ImportedMacro> KeepImportedMacro(std::unique_ptr<MacroRecord> macro, const ImportedFile& found,
                                               MacroLibrary& macros, MacroLibraryStore& store, std::string& error) {
    if (!ImportedMacroFits(macros, error)) {
        return std::nullopt;
    }
    const std::size_t macrosBefore = macros.Size();
    const ImportedMacro imported = AddImportedMacro(std::move(macro), found, macros);
    if (!store.SaveMacroLibrary(macros, error)) {
        macros.TruncateTo(macrosBefore);
        return std::nullopt;
    }
    return imported;
}

}  // namespace orvex::storage
