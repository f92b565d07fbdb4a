#include "storage/Exchange.h"

#include <memory>

#include "device/model/RecordImage.h"
#include "device/model/StoredValues.h"
#include "device/model/TextField.h"
#include "storage/FileBytes.h"
#include "storage/RecordNames.h"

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

}  // namespace

bool ExportProfile(const ProfileRecord& profile, const std::filesystem::path& file, std::string& error) {
    return WriteFileAtomically(file, ImageOf(profile), error);
}

bool ExportMacro(const MacroRecord& macro, const std::filesystem::path& file, std::string& error) {
    return WriteFileAtomically(file, ImageOf(macro), error);
}

std::optional<ImportedProfile> ImportProfile(const std::filesystem::path& file, ProfileList& profiles,
                                             MacroLibrary& macros, std::string& error) {
    ImportedProfile imported;
    auto profile = ReadExchangeFile<ProfileRecord>(file, imported, error);
    if (!profile) {
        return std::nullopt;
    }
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

std::optional<ImportedMacro> ImportMacro(const std::filesystem::path& file, MacroLibrary& macros, std::string& error) {
    ImportedMacro imported;
    auto macro = ReadExchangeFile<MacroRecord>(file, imported, error);
    if (!macro) {
        return std::nullopt;
    }
    WriteTextField(macro->name, FreeName(macros, ReadTextField(macro->name)));
    macros.Append(std::move(macro));
    imported.index = macros.Size() - 1;
    return imported;
}

}  // namespace orvex::storage
