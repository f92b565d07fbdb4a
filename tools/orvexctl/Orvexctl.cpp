#include "Orvexctl.h"

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include "ProfileDescription.h"
#include "device/model/ProfileRecord.h"
#include "device/model/RecordImage.h"
#include "device/model/SettingsReports.h"
#include "device/model/TextField.h"
#include "storage/FileBytes.h"
#include "toolkit/LanguageTexts.h"

namespace orvex::cli {
namespace {

using Arguments = std::span<const std::string>;

struct Command {
    std::string_view name;
    std::string_view usage;
    std::size_t argumentCount;
    std::function<int(Arguments, const CommandEnvironment&)> run;
};

std::string HexLine(const Report& report) {
    std::string line;
    for (const std::uint8_t byte : report) {
        std::array<char, 4> text{};
        std::snprintf(text.data(), text.size(), line.empty() ? "%02X" : " %02X", byte);
        line += text.data();
    }
    return line;
}

// Reads a profile image as an import does: a short file is completed with zero bytes (with a
// warning), bytes past the record are ignored.
std::unique_ptr<ProfileRecord> LoadProfileImage(const std::string& file, const CommandEnvironment& environment) {
    std::string error;
    const auto bytes = storage::ReadFileBytes(file, error);
    if (!bytes) {
        environment.err << "orvexctl: cannot read " << error << '\n';
        return nullptr;
    }
    auto profile = std::make_unique<ProfileRecord>();
    if (!ReadImage(*profile, *bytes)) {
        environment.err << "orvexctl: warning: " << file << " holds " << bytes->size() << " of "
                        << sizeof(ProfileRecord) << " bytes; the missing bytes read as zero\n";
    }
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

std::string HexUsage(std::uint8_t usage) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", usage);
    return text.data();
}

int ShowProfile(Arguments arguments, const CommandEnvironment& environment) {
    const auto profile = LoadProfileImage(arguments[0], environment);
    if (!profile) {
        return kExitError;
    }
    std::string error;
    const auto texts = toolkit::LanguageTexts::Load(environment.resourceDirectory / "lan" / "EN.xml", error);
    if (!texts) {
        environment.err << "orvexctl: cannot read the language file " << error << '\n';
        return kExitError;
    }
    environment.out << DescribeProfile(*profile, *texts, HexUsage);
    return kExitOk;
}

const std::array<Command, 3> kCommands{{
    {"new-profile", "new-profile NAME FILE   write a new profile with the factory settings", 2, NewProfile},
    {"reports", "reports FILE            print the reports a full apply of the profile sends", 1, PrintReports},
    {"show", "show FILE               describe the profile", 1, ShowProfile},
}};

int Usage(std::ostream& stream) {
    stream << "usage: orvexctl COMMAND [ARGUMENTS]\ncommands:\n";
    for (const Command& command : kCommands) {
        stream << "  " << command.usage << '\n';
    }
    return kExitError;
}

}  // namespace

int RunOrvexctl(Arguments arguments, const CommandEnvironment& environment) {
    if (arguments.empty()) {
        return Usage(environment.err);
    }
    if (arguments[0] == "--help" || arguments[0] == "help") {
        Usage(environment.out);
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (arguments[0] == command.name) {
            if (arguments.size() - 1 != command.argumentCount) {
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
