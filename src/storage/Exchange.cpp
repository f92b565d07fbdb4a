#include "storage/Exchange.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/model/ProfileChecks.h"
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

// What a file of one record of each kind is called in messages.
template <class Record>
constexpr std::string_view kFileKind = "";
template <>
constexpr std::string_view kFileKind<MacroRecord> = "macro file";
template <>
constexpr std::string_view kFileKind<ProfileRecord> = "profile file";

// A macro holds nothing an import refuses once its event count is in range.
bool Refused(const MacroRecord& /*macro*/, const std::filesystem::path& /*file*/, ImportedFile& /*found*/,
             std::string& /*error*/) {
    return false;
}

// A profile is refused when it breaks the rules of CheckProfile; found.fault and error say how.
bool Refused(const ProfileRecord& profile, const std::filesystem::path& file, ImportedFile& found,
             std::string& error) {
    const ProfileFindings findings = CheckProfile(profile);
    if (!findings.outOfRange.empty()) {
        found.fault = RecordFault::OutOfRange;
        error = file.string() + ": damaged, or not a profile file of this program: values out of range: ";
        for (std::size_t index = 0; index < findings.outOfRange.size(); ++index) {
            error += (index == 0 ? "" : ", ") + Describe(findings.outOfRange[index]);
        }
    } else if (findings.leftClickMissing) {
        found.fault = RecordFault::NoLeftClick;
        error = file.string() + ": no button of the profile does a left click, so the mouse could not click with it";
    }
    return !findings.Sound();
}

// The record in file, impossible event counts put into range; nothing when the file cannot be
// read, or is refused because it is not exactly one record long or holds what Refused refuses.
template <class Record>
std::unique_ptr<Record> ReadExchangeFile(const std::filesystem::path& file, ImportedFile& found, std::string& error) {
    const auto bytes = ReadFileBytes(file, sizeof(Record) + 1, error);
    if (!bytes) {
        return nullptr;
    }
    if (bytes->size() != sizeof(Record)) {
        found.fault = RecordFault::NotOneRecord;
        const std::string whole = std::to_string(sizeof(Record));
        const std::string held = bytes->size() > sizeof(Record) ? "more than " + whole : std::to_string(bytes->size());
        error = file.string() + ": holds " + held + " bytes, but a " + std::string(kFileKind<Record>) +
                " holds exactly " + whole + ": damaged, or not such a file";
        return nullptr;
    }
    auto record = std::make_unique<Record>();
    ReadImage(*record, *bytes);
    found.countsCorrected = ClampCounts(*record);
    if (Refused(*record, file, found, error)) {
        return nullptr;
    }
    return record;
}

// The macros of a button and a library record are the same: the same events, event count and
// loop count.
bool SameMacro(const MacroRecord& macro, const ButtonSlot& slot) {
    const auto events =
        std::span(slot.macroEvents).first(std::min<std::size_t>(slot.macroEventCount, kMacroEventCapacity));
    return macro.eventCount == slot.macroEventCount && macro.loopCount == slot.macroLoopCount &&
           std::ranges::equal(events, std::span(macro.events).first(events.size()));
}

// The library macro a button of an imported profile links to instead of adding a copy (see
// ImportProfile): one the same as the button's, named as the button's macro, or else named as a
// free name made from it.
std::optional<std::size_t> FindImportedMacro(const MacroLibrary& macros, const ButtonSlot& slot) {
    const std::u16string name = ReadTextField(slot.macroName);
    std::optional<std::size_t> suffixed;
    for (std::size_t index = 0; index < macros.Size(); ++index) {
        const MacroRecord& macro = macros.At(index);
        if (!SameMacro(macro, slot)) {
            continue;
        }
        const std::u16string stored = NameOf(macro);
        if (SameNameIgnoringCase(stored, FitText(name, kNameCapacity<MacroRecord>))) {
            return index;
        }
        if (!suffixed && IsFreeNameOf(stored, name, kNameCapacity<MacroRecord>)) {
            suffixed = index;
        }
    }
    return suffixed;
}

// Links a macro button of an imported profile to its library macro: the one FindImportedMacro
// finds, or else a new one under a free name, made from the button's macro. The button takes
// its name and position. True when a macro was added.
bool LinkButtonMacro(ButtonSlot& slot, MacroLibrary& macros) {
    if (const std::optional<std::size_t> found = FindImportedMacro(macros, slot)) {
        slot.macroName = macros.At(*found).name;
        slot.macroIndex = static_cast<std::int32_t>(*found);
        return false;
    }
    auto macro = std::make_unique<MacroRecord>();
    WriteTextField(macro->name, FreeName(macros, ReadTextField(slot.macroName)));
    slot.macroName = macro->name;
    macro->loopCount = slot.macroLoopCount;
    macro->eventCount = slot.macroEventCount;
    macro->events = slot.macroEvents;
    macros.Append(std::move(macro));
    slot.macroIndex = static_cast<std::int32_t>(macros.Size() - 1);
    return true;
}

// At most how many macros an import of profile adds to macros: those of its macro buttons that
// the library does not hold yet (see FindImportedMacro). Buttons of the profile that share one
// new macro count once each, so the count may be a little high, never low.
std::size_t MacrosToAdd(const ProfileRecord& profile, const MacroLibrary& macros) {
    return static_cast<std::size_t>(
        std::count_if(profile.buttons.begin(), profile.buttons.begin() + kMouseButtonCount, [&macros](const ButtonSlot& slot) {
            return slot.assignment == kKindMacro && !FindImportedMacro(macros, slot);
        }));
}

// Why an import into a store that holds as many records as it can be read back with is refused.
std::string FullError(const std::string& store, std::size_t records) {
    return "the " + store + " holds as many records as it can (" + std::to_string(records) + ")";
}

// Writes the library back as it was before an import added macros: without a file when it had
// none.
bool RestoreLibrary(MacroLibraryStore& store, const MacroLibrary& macros, bool hadFile, std::string& error) {
    if (hadFile) {
        return static_cast<bool>(store.SaveMacroLibrary(macros, error));
    }
    return RemoveFile(store.Path(), error);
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
        if (added.buttons[entry].assignment == kKindMacro && LinkButtonMacro(added.buttons[entry], macros)) {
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
    RemoveStaleTemporaries(file);
    return WriteFileAtomically(file, ImageOf(profile), error);
}

bool ExportMacro(const MacroRecord& macro, const std::filesystem::path& file, std::string& error) {
    RemoveStaleTemporaries(file);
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
    if (macros.Size() + MacrosToAdd(profile, macros) > kMaxStoredMacros) {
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

// The library is saved first, so that the files never hold a profile whose macro buttons name
// macros the library lacks, even when the program is killed between the two saves: that leaves
// only macros that no profile uses yet. A failure of the library leaves the store untouched; a
// failure of the store then takes the macros out again and writes the library back.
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
    const bool macrosAdded = imported.macrosAdded > 0;
    const bool libraryHadFile = FileExists(stores.macroStore.Path());
    if (macrosAdded && !stores.macroStore.SaveMacroLibrary(macros, error)) {
        undo();
        return std::nullopt;
    }
    if (!stores.profileStore.SaveProfileStore(profiles, error, stores.guard)) {
        undo();
        std::string undoError;
        if (macrosAdded && !RestoreLibrary(stores.macroStore, macros, libraryHadFile, undoError)) {
            AddError(error, "and the macros of the imported profile stay in the library: " + undoError);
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
