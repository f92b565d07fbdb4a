#include "Orvexctl.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "MouseCommands.h"
#include "ProfileDescription.h"
#include "Version.h"
#include "device/model/PrintableName.h"
#include "device/model/ProfileRecord.h"
#include "device/model/RecordImage.h"
#include "device/model/SettingsReports.h"
#include "device/model/StoredValues.h"
#include "device/model/TextField.h"
#include "macros/KeyTranslation.h"
#include "platform/DataFolderLock.h"
#include "storage/Exchange.h"
#include "storage/FileBytes.h"
#include "storage/MacroButtons.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"
#include "storage/StoreTemporaries.h"
#include "toolkit/LanguageTexts.h"

namespace orvex::cli {
namespace {

using Arguments = std::span<const std::string>;

struct Command {
    std::string_view name;
    std::string_view usage;
    std::size_t minArguments;
    std::size_t maxArguments;
    std::function<int(Arguments, const CommandEnvironment&)> run;
};

constexpr std::chrono::seconds kDefaultChannelWait{5};
constexpr std::chrono::seconds kDefaultWatchTime{10};
constexpr std::chrono::seconds kLongestSecondsOption{24 * 60 * 60};

std::string HexLine(const Report& report) {
    std::string line;
    for (const std::uint8_t byte : report) {
        std::array<char, 4> text{};
        std::snprintf(text.data(), text.size(), line.empty() ? "%02X" : " %02X", byte);
        line += text.data();
    }
    return line;
}

void WarnCountsCorrected(bool corrected, const std::string& file, const CommandEnvironment& environment) {
    if (corrected) {
        environment.err << "orvexctl: warning: " << file
                        << " is damaged: a macro's event count exceeds its events and was cut to them\n";
    }
}

// Reads a profile image to describe it, damaged or not (an import or an apply refuses what
// TakeRecordFile refuses): a short file is completed with zero bytes (with a warning), bytes
// past the record are ignored, impossible event counts are put into range.
std::unique_ptr<ProfileRecord> LoadProfileImage(const std::string& file, const CommandEnvironment& environment) {
    std::string error;
    const auto bytes = storage::ReadFileBytes(file, sizeof(ProfileRecord), error);
    if (!bytes) {
        environment.err << "orvexctl: cannot read " << error << '\n';
        return nullptr;
    }
    auto profile = std::make_unique<ProfileRecord>();
    if (!ReadImage(*profile, *bytes)) {
        environment.err << "orvexctl: warning: " << file << " holds " << bytes->size() << " of "
                        << sizeof(ProfileRecord) << " bytes; the missing bytes read as zero\n";
    }
    WarnCountsCorrected(ClampEventCounts(*profile), file, environment);
    return profile;
}

int NewProfile(Arguments arguments, const CommandEnvironment& environment) {
    auto profile = std::make_unique<ProfileRecord>();
    WriteTextField(profile->name, ToUtf16(arguments[0]));
    ApplyDefaults(*profile);
    std::string error;
    if (!storage::WriteFileAtomically(arguments[1], ImageOf(*profile), error)) {
        environment.err << "orvexctl: cannot write " << error << '\n';
        return kExitError;
    }
    return kExitOk;
}

int PrintReports(Arguments arguments, const CommandEnvironment& environment) {
    const auto profile = LoadProfileImage(arguments[0], environment);
    if (!profile) {
        return kExitError;
    }
    for (const Report& report : FullApplyReports(*profile)) {
        environment.out << HexLine(report) << '\n';
    }
    return kExitOk;
}

std::optional<toolkit::LanguageTexts> LoadLanguageTexts(const CommandEnvironment& environment) {
    std::string error;
    auto texts = toolkit::LanguageTexts::Load(environment.resourceDirectory / "lan" / "EN.xml", error);
    if (!texts) {
        environment.err << "orvexctl: cannot read the language file " << error << '\n';
    }
    return texts;
}

int ShowProfile(Arguments arguments, const CommandEnvironment& environment) {
    const auto profile = LoadProfileImage(arguments[0], environment);
    if (!profile) {
        return kExitError;
    }
    const auto texts = LoadLanguageTexts(environment);
    if (!texts) {
        return kExitError;
    }
    const auto layout = environment.keyboardLayout();
    if (!layout) {
        environment.err << "orvexctl: no keyboard layout to name keys with\n";
        return kExitError;
    }
    const macros::TextLookup text = [&texts](std::string_view key) { return texts->Text(key); };
    const UsageNamer nameOfUsage = [&layout, &text](std::uint8_t usage) {
        return macros::NameOfUsage(usage, *layout, text);
    };
    environment.out << DescribeProfile(*profile, *texts, nameOfUsage);
    return kExitOk;
}

// What a store calls its records in a report, what it calls those it mended, and how it starts
// when none was usable.
struct StoreWords {
    std::string_view records;
    std::string_view corrected;
    std::string_view afresh;
};

constexpr StoreWords kProfileStoreWords{
    "profiles",
    "profiles mended (values out of range set to their factory values, the left click given back to button 1 "
    "where no button had one)",
    "started afresh with one default profile"};
constexpr StoreWords kMacroLibraryWords{"macros", "macros whose event count exceeded their events and was cut",
                                        "started with an empty library"};

// Tells what loading a store found when it was not simply intact.
void ReportLoad(const storage::StoreLoadReport& report, const std::filesystem::path& file, const StoreWords& words,
                const CommandEnvironment& environment) {
    using storage::StoreCondition;
    if (report.condition == StoreCondition::Repaired || report.condition == StoreCondition::Unusable) {
        environment.err << "orvexctl: warning: " << file.string() << " is damaged (" << words.records
                        << " kept: " << report.recordsKept << ", bytes dropped: " << report.bytesDropped;
        if (report.indexReset) {
            environment.err << ", the first profile is now the current one";
        }
        if (report.recordsCorrected > 0) {
            environment.err << ", " << words.corrected << ": " << report.recordsCorrected;
        }
        if (report.condition == StoreCondition::Unusable) {
            environment.err << ", " << words.afresh;
        }
        environment.err << ')';
        if (!report.originalCopy.empty()) {
            environment.err << "; the original is kept as " << report.originalCopy.string();
        }
        environment.err << '\n';
    }
    if (report.condition == StoreCondition::Inaccessible) {
        environment.err << "orvexctl: cannot read " << report.error << "; it is left as it is\n";
    } else if (!report.error.empty()) {
        environment.err << "orvexctl: " << report.error << '\n';
    }
}

// Whether the commands can go on with a store as loaded: not when it could not be read, nor
// when one that had to start afresh could not be written.
bool Usable(const storage::StoreLoadReport& report) {
    using storage::StoreCondition;
    const bool afresh = report.condition == StoreCondition::Missing || report.condition == StoreCondition::Unusable;
    return report.condition != StoreCondition::Inaccessible && !(afresh && !report.error.empty());
}

// Loads the profile store of the data folder as the program does at start, creating it with
// one default profile when there is none.
bool LoadProfiles(storage::ProfileStore& store, storage::ProfileList& profiles,
                  const CommandEnvironment& environment) {
    const auto texts = LoadLanguageTexts(environment);
    if (!texts) {
        return false;
    }
    const auto report = store.LoadProfileStore(profiles, ToUtf16(texts->Text("add_profile_text")));
    if (report.condition == storage::StoreCondition::Missing && report.error.empty()) {
        environment.err << "orvexctl: no profile store yet; created " << store.Path().string()
                        << " with one default profile\n";
    }
    ReportLoad(report, store.Path(), kProfileStoreWords, environment);
    return Usable(report);
}

// Loads the macro library of the data folder as the program does at start; what the load found
// is told, and Usable says whether the commands can go on with it.
storage::StoreLoadReport LoadMacros(storage::MacroLibraryStore& store, storage::MacroLibrary& macros,
                                    const CommandEnvironment& environment) {
    auto report = store.LoadMacroLibrary(macros);
    ReportLoad(report, store.Path(), kMacroLibraryWords, environment);
    return report;
}

int CannotWrite(const std::string& error, const CommandEnvironment& environment) {
    environment.err << "orvexctl: cannot write " << error << '\n';
    return kExitError;
}

// Loads both stores as the program does at start, macro buttons whose macros the library lacks
// reset and the store saved so (storage::ResetButtonsOfMissingMacros), which is told. False when
// the commands cannot go on with them.
bool LoadBothStores(storage::ProfileStore& profileStore, storage::ProfileList& profiles,
                    storage::MacroLibraryStore& macroStore, storage::MacroLibrary& macros,
                    const CommandEnvironment& environment) {
    if (!LoadProfiles(profileStore, profiles, environment)) {
        return false;
    }
    const storage::StoreLoadReport report = LoadMacros(macroStore, macros, environment);
    if (!Usable(report)) {
        return false;
    }
    // A damaged library is left out: the buttons may hold the only copies of macros it lost.
    const std::size_t reset = storage::LoadedWhole(report) ? storage::ResetButtonsOfMissingMacros(profiles, macros) : 0;
    if (reset == 0) {
        return true;
    }
    environment.err << "orvexctl: warning: " << reset << " macro buttons of " << profileStore.Path().string()
                    << " played macros missing from " << macroStore.Path().string()
                    << " (a save was cut short); they are reset to their factory functions\n";
    std::string error;
    if (!profileStore.SaveProfileStore(profiles, error)) {
        CannotWrite(error, environment);
        return false;
    }
    return true;
}

int ListProfiles(Arguments, const CommandEnvironment& environment) {
    storage::ProfileStore store(environment.dataDirectory());
    storage::ProfileList profiles;
    if (!LoadProfiles(store, profiles, environment)) {
        return kExitError;
    }
    for (std::size_t index = 0; index < profiles.Size(); ++index) {
        environment.out << (index == profiles.CurrentIndex() ? "* " : "  ")
                        << PrintableName(storage::NameOf(profiles.At(index))) << '\n';
    }
    return kExitOk;
}

int ListMacros(Arguments, const CommandEnvironment& environment) {
    storage::MacroLibraryStore store(environment.dataDirectory());
    storage::MacroLibrary macros;
    if (!Usable(LoadMacros(store, macros, environment))) {
        return kExitError;
    }
    for (std::size_t index = 0; index < macros.Size(); ++index) {
        const MacroRecord& macro = macros.At(index);
        environment.out << PrintableName(storage::NameOf(macro)) << '\t' << macro.eventCount << '\n';
    }
    return kExitOk;
}

// Writes the record named arguments[0] (ignoring case) to the file arguments[1].
template <class Record>
int ExportByName(const storage::RecordList<Record>& records, std::string_view kind, Arguments arguments,
                 bool (*exportRecord)(const Record&, const std::filesystem::path&, std::string&),
                 const CommandEnvironment& environment) {
    const auto index = storage::FindName(records, ToUtf16(arguments[0]));
    if (!index) {
        environment.err << "orvexctl: no " << kind << " named '" << PrintableName(arguments[0]) << "'\n";
        return kExitError;
    }
    std::string error;
    if (!exportRecord(records.At(*index), arguments[1], error)) {
        environment.err << "orvexctl: cannot write " << error << '\n';
        return kExitError;
    }
    return kExitOk;
}

int ExportProfileByName(Arguments arguments, const CommandEnvironment& environment) {
    storage::ProfileStore store(environment.dataDirectory());
    storage::ProfileList profiles;
    if (!LoadProfiles(store, profiles, environment)) {
        return kExitError;
    }
    return ExportByName(profiles, "profile", arguments, storage::ExportProfile, environment);
}

int ExportMacroByName(Arguments arguments, const CommandEnvironment& environment) {
    storage::MacroLibraryStore store(environment.dataDirectory());
    storage::MacroLibrary macros;
    if (!Usable(LoadMacros(store, macros, environment))) {
        return kExitError;
    }
    return ExportByName(macros, "macro", arguments, storage::ExportMacro, environment);
}

// The record of a profile or macro file as an import or an apply takes it (read is
// storage::ReadProfileFile or storage::ReadMacroFile); nothing when the file cannot be read or is
// refused for what it holds, which the error stream is told.
template <class Record>
std::unique_ptr<Record> TakeRecordFile(const std::string& file, storage::ImportedFile& found,
                                       std::unique_ptr<Record> (*read)(const std::filesystem::path&,
                                                                       storage::ImportedFile&, std::string&),
                                       const CommandEnvironment& environment) {
    std::string error;
    auto record = read(file, found, error);
    if (!record) {
        environment.err << "orvexctl: " << (found.fault == storage::RecordFault::None ? "cannot read " : "refused ")
                        << error << '\n';
        return nullptr;
    }
    WarnCountsCorrected(found.countsCorrected, file, environment);
    return record;
}

// Why the data folder's lock could not be taken, in words, and the exit code to end with.
int RefuseWithoutLock(const platform::DataFolderLock& lock, const std::filesystem::path& dataDirectory,
                      const CommandEnvironment& environment) {
    const std::string folder = dataDirectory.string();
    if (lock.GetStatus() != platform::DataFolderLock::Status::HeldElsewhere) {
        environment.err << "orvexctl: cannot lock the data folder " << folder << '\n';
        return kExitError;
    }
    if (lock.Holder() == platform::DataFolderLock::kProgramHolder) {
        environment.err << "orvexctl: Orvex is running and works on " << folder
                        << "; its next save would undo the import. Quit it (tray menu: Exit) and try again.\n";
    } else if (lock.Holder() == platform::DataFolderLock::kToolHolder) {
        environment.err << "orvexctl: another orvexctl command is changing the stores in " << folder
                        << "; try again when it has finished.\n";
    } else {
        const std::string holder = lock.Holder().empty() ? "unknown" : PrintableName(lock.Holder());
        environment.err << "orvexctl: another program (" << holder << ") holds the lock of " << folder
                        << "; try again when it has finished.\n";
    }
    return kExitFailure;
}

// Takes the data folder's lock for a command that changes the stores, creating the folder first
// so that the lock file can be made there. Anyone else holding it is refused: a running program
// keeps the stores in memory and would write over the change with its next save, another
// command is changing them itself. Nothing when the lock was not taken; exitCode then says how
// to end.
std::optional<platform::DataFolderLock> LockStores(const std::filesystem::path& dataDirectory, int& exitCode,
                                                   const CommandEnvironment& environment) {
    std::error_code createError;
    std::filesystem::create_directories(dataDirectory, createError);
    if (createError) {
        environment.err << "orvexctl: cannot create " << dataDirectory.string() << ": " << createError.message()
                        << '\n';
        exitCode = kExitError;
        return std::nullopt;
    }
    platform::DataFolderLock lock =
        platform::DataFolderLock::TryAcquire(dataDirectory, platform::DataFolderLock::kToolHolder);
    if (!lock.IsHeld()) {
        exitCode = RefuseWithoutLock(lock, dataDirectory, environment);
        return std::nullopt;
    }
    // With the lock nobody else saves the stores: temporaries there are from a killed run.
    storage::RemoveStoreTemporaries(dataDirectory);
    return lock;
}

// Imports a profile file as the program does (free name, its macros added to the library) and
// makes it the current profile, as the program's import selects it. All or nothing: when the
// library or the store cannot be written, neither file keeps a trace of the import.
int ImportProfileFile(Arguments arguments, const CommandEnvironment& environment) {
    const std::filesystem::path dataDirectory = environment.dataDirectory();
    int exitCode = kExitOk;
    const std::optional<platform::DataFolderLock> lock = LockStores(dataDirectory, exitCode, environment);
    if (!lock) {
        return exitCode;
    }
    storage::ProfileStore profileStore(dataDirectory);
    storage::ProfileList profiles;
    storage::MacroLibraryStore macroStore(dataDirectory);
    storage::MacroLibrary macros;
    if (!LoadBothStores(profileStore, profiles, macroStore, macros, environment)) {
        return kExitError;
    }
    storage::ImportedFile found;
    auto profile = TakeRecordFile(arguments[0], found, storage::ReadProfileFile, environment);
    if (!profile) {
        return kExitError;
    }
    std::string error;
    const auto imported = storage::KeepImportedProfile(std::move(profile), found, profiles, macros,
                                                       {profileStore, macroStore, {}}, error);
    if (!imported) {
        return CannotWrite(error, environment);
    }
    environment.out << PrintableName(storage::NameOf(profiles.At(imported->index))) << '\n';
    return kExitOk;
}

int ImportMacroFile(Arguments arguments, const CommandEnvironment& environment) {
    const std::filesystem::path dataDirectory = environment.dataDirectory();
    int exitCode = kExitOk;
    const std::optional<platform::DataFolderLock> lock = LockStores(dataDirectory, exitCode, environment);
    if (!lock) {
        return exitCode;
    }
    storage::MacroLibraryStore store(dataDirectory);
    storage::MacroLibrary macros;
    if (!Usable(LoadMacros(store, macros, environment))) {
        return kExitError;
    }
    storage::ImportedFile found;
    auto macro = TakeRecordFile(arguments[0], found, storage::ReadMacroFile, environment);
    if (!macro) {
        return kExitError;
    }
    std::string error;
    const auto imported = storage::KeepImportedMacro(std::move(macro), found, macros, store, error);
    if (!imported) {
        return CannotWrite(error, environment);
    }
    environment.out << PrintableName(storage::NameOf(macros.At(imported->index))) << '\n';
    return kExitOk;
}

// An option "NAME SECONDS" in front of the other arguments, and the arguments after it.
struct SecondsOption {
    std::chrono::seconds value;
    Arguments rest;
};

// A whole number of seconds up to a day.
std::optional<std::chrono::seconds> ParseSeconds(const std::string& text) {
    unsigned seconds = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || stop != end || seconds > kLongestSecondsOption.count()) {
        return std::nullopt;
    }
    return std::chrono::seconds(seconds);
}

// Takes the option name from the front of arguments; fallback when it is not there, nothing
// (with a message) when its value is not a whole number of seconds up to a day.
std::optional<SecondsOption> TakeSecondsOption(Arguments arguments, std::string_view name,
                                               std::chrono::seconds fallback, const CommandEnvironment& environment) {
    if (arguments.empty() || arguments[0] != name) {
        return SecondsOption{fallback, arguments};
    }
    const auto seconds = arguments.size() > 1 ? ParseSeconds(arguments[1]) : std::nullopt;
    if (!seconds) {
        environment.err << "orvexctl: " << name << " needs a number of seconds from 0 to "
                        << kLongestSecondsOption.count() << '\n';
        return std::nullopt;
    }
    return SecondsOption{*seconds, arguments.subspan(2)};
}

int ApplyProfile(Arguments arguments, const CommandEnvironment& environment) {
    const auto wait = TakeSecondsOption(arguments, "--wait", kDefaultChannelWait, environment);
    if (!wait) {
        return kExitError;
    }
    if (wait->rest.size() != 1) {
        environment.err << "orvexctl: apply needs one profile file\n";
        return kExitError;
    }
    storage::ImportedFile found;
    const auto profile = TakeRecordFile(wait->rest[0], found, storage::ReadProfileFile, environment);
    if (!profile) {
        return kExitError;
    }
    const auto texts = LoadLanguageTexts(environment);
    if (!texts) {
        return kExitError;
    }
    return ApplyToMouse(*profile, wait->value, *texts, environment);
}

// Options in any order: --seconds N, and --until TEXT (stop once a printed line contains TEXT).
int ShowMouseStatus(Arguments arguments, const CommandEnvironment& environment) {
    WatchLimits limits{kDefaultWatchTime, std::nullopt};
    while (!arguments.empty()) {
        if (arguments[0] == "--seconds") {
            const auto duration = TakeSecondsOption(arguments, "--seconds", kDefaultWatchTime, environment);
            if (!duration) {
                return kExitError;
            }
            limits.duration = duration->value;
            arguments = duration->rest;
        } else if (arguments[0] == "--until" && arguments.size() > 1 && !arguments[1].empty()) {
            limits.until = arguments[1];
            arguments = arguments.subspan(2);
        } else {
            environment.err << "orvexctl: status takes no argument but --seconds N and --until TEXT\n";
            return kExitError;
        }
    }
    const auto texts = LoadLanguageTexts(environment);
    if (!texts) {
        return kExitError;
    }
    return WatchMouse(limits, *texts, environment);
}

const std::array<Command, 11> kCommands{{
    {"new-profile", "new-profile NAME FILE       write a new profile with the factory settings", 2, 2, NewProfile},
    {"reports", "reports FILE                print the reports a full apply of the profile sends", 1, 1,
     PrintReports},
    {"show", "show FILE                   describe the profile", 1, 1, ShowProfile},
    {"list", "list                        list the stored profiles; * marks the current one", 0, 0, ListProfiles},
    {"macros", "macros                      list the stored macros with their event counts", 0, 0, ListMacros},
    {"export-profile", "export-profile NAME FILE    write the stored profile NAME to FILE", 2, 2,
     ExportProfileByName},
    {"export-macro", "export-macro NAME FILE      write the stored macro NAME to FILE", 2, 2, ExportMacroByName},
    {"import-profile", "import-profile FILE         add the profile of FILE to the store and select it", 1, 1,
     ImportProfileFile},
    {"import-macro", "import-macro FILE           add the macro of FILE to the library", 1, 1, ImportMacroFile},
    {"apply", "apply [--wait S] FILE       send the profile to the mouse (every report); waits up to S seconds\n"
              "                              (5) for the cable or the receiver's mouse",
     1, 3, ApplyProfile},
    {"status", "status [--seconds N] [--until TEXT]\n"
               "                            show the connection and the mouse's messages for N seconds (10),\n"
               "                              or until a line shows TEXT (exit code 1 when none did)",
     0, 4, ShowMouseStatus},
}};

int Usage(std::ostream& stream) {
    stream << "usage: orvexctl [--data-dir DIR] COMMAND [ARGUMENTS]\n"
              "       orvexctl COMMAND --help\n"
              "       orvexctl --help | --version\n"
              "commands:\n";
    for (const Command& command : kCommands) {
        stream << "  " << command.usage << '\n';
    }
    return kExitError;
}

}  // namespace

int RunOrvexctl(Arguments arguments, const CommandEnvironment& environment) {
    if (!arguments.empty() && arguments[0] == "--data-dir") {
        if (arguments.size() < 2) {
            environment.err << "orvexctl: --data-dir needs a folder\n";
            return Usage(environment.err);
        }
        CommandEnvironment chosen = environment;
        chosen.dataDirectory = [folder = std::filesystem::path(arguments[1])] { return folder; };
        return RunOrvexctl(arguments.subspan(2), chosen);
    }
    if (arguments.empty()) {
        return Usage(environment.err);
    }
    if (arguments[0] == "--help" || arguments[0] == "help") {
        Usage(environment.out);
        return kExitOk;
    }
    if (arguments[0] == "--version") {
        environment.out << "orvexctl " << kVersion << '\n';
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (arguments[0] == command.name) {
            if (arguments.size() == 2 && arguments[1] == "--help") {
                environment.out << "usage: orvexctl " << command.usage << '\n';
                return kExitOk;
            }
            const std::size_t count = arguments.size() - 1;
            if (count < command.minArguments || count > command.maxArguments) {
                environment.err << "usage: orvexctl " << command.usage << '\n';
                return kExitError;
            }
            return command.run(arguments.subspan(1), environment);
        }
    }
    environment.err << "orvexctl: unknown command '" << arguments[0] << "'\n";
    return Usage(environment.err);
}

}  // namespace orvex::cli
