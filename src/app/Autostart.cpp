/*
 * Keeps the user's desktop autostart entry in step with the "autostart" setting. The free
 * functions build the entry's path and its text. AutostartEntry writes the entry only when the
 * text differs, or removes it. AutostartSetting changes the entry first and then the setting, and
 * puts the entry back when the setting cannot be stored. Refresh rewrites an entry that is
 * switched on.
 */
#include "app/Autostart.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <utility>

#include "app/Environment.h"
#include "app/IniFile.h"
#include "app/SettingsFile.h"
#include "platform/ProgramPaths.h"
#include "platform/Trace.h"
#include "storage/FileBytes.h"

namespace orvex::app {
namespace {

constexpr std::string_view kSettingKey = "autostart";
constexpr int kOn = 1;

std::span<const std::byte> BytesOf(std::string_view text) { return std::as_bytes(std::span(text)); }

// The escapes of a desktop entry's string values: '\' and the control characters it names.
std::string EscapeStringValue(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\t': escaped += "\\t"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}

}  // namespace

std::string DesktopExecArgument(const std::filesystem::path& program) {
    std::string quoted = "\"";
    for (const char c : program.string()) {
        // These four characters keep a special meaning inside the double quotes of an Exec
        // argument.
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
        // For example, a folder named "50%" is written as "50%%".
        if (c == '%') {
            quoted += '%';  // a single '%' would start a field code
        }
    }
    quoted += '"';
    // Applied after quoting, so the backslashes added above are doubled as well: /a$b becomes
    // "/a\$b" and then "/a\\$b" in the file.
    return EscapeStringValue(quoted);
}

std::string AutostartEntryText(const std::filesystem::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Orvex\n"
           "Comment=Starts Orvex in the notification area\n"
           "Exec=" + DesktopExecArgument(program) + " " + std::string(kTrayOption) + "\n"
           "Icon=" + std::string(kDesktopId) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::filesystem::path AutostartEntryFile(const std::string& xdgConfigHome, const std::string& home) {
    std::filesystem::path configHome(xdgConfigHome);
    // An empty XDG_CONFIG_HOME is not absolute either and falls back to HOME.
    if (!configHome.is_absolute()) {
        if (home.empty()) {
            return {};
        }
        configHome = std::filesystem::path(home) / ".config";
    }
    return configHome / "autostart" / (std::string(kDesktopId) + ".desktop");
}

AutostartEntry::AutostartEntry(std::filesystem::path file, std::filesystem::path program)
    : file_(std::move(file)), program_(std::move(program)) {}

bool AutostartEntry::Write(std::string& error) const {
    if (file_.empty()) {
        error = "no folder for autostart entries: neither XDG_CONFIG_HOME nor HOME is set";
        return false;
    }
    if (program_.empty()) {
        error = "the program's own path is unknown";
        return false;
    }
    const std::string text = AutostartEntryText(program_);
    std::string ignored;  // one byte more than the entry tells a longer file
    // A missing or unreadable file yields nothing, so the code goes on to write the entry.
    if (const auto current = storage::ReadFileBytes(file_, text.size() + 1, ignored);
        current && std::ranges::equal(*current, BytesOf(text))) {
        return true;
    }
    std::error_code folderError;
    // create_directories reports no error when the folder already exists.
    std::filesystem::create_directories(file_.parent_path(), folderError);
    if (folderError) {
        error = file_.parent_path().string() + ": " + folderError.message();
        return false;
    }
    return storage::WriteFileAtomically(file_, BytesOf(text), error);
}

bool AutostartEntry::Remove(std::string& error) const { return storage::RemoveFile(file_, error); }

AutostartEntry SystemAutostartEntry() {
    return {AutostartEntryFile(EnvironmentVariable("XDG_CONFIG_HOME"), EnvironmentVariable("HOME")),
            platform::ExecutablePath()};
}

AutostartSetting::AutostartSetting(std::filesystem::path dataDirectory, AutostartEntry entry)
    : dataDirectory_(std::move(dataDirectory)),
      entry_(std::move(entry)),
      on_(ReadIniInt(SettingsFile(dataDirectory_), kSettingsSection, kSettingKey, 0) == kOn) {}

bool AutostartSetting::Switch(bool on, std::string& error) {
    // The same lambda both applies the change and undoes it, so a rollback is just a call with the
    // old state.
    const auto changeEntry = [this](bool present, std::string& reason) {
        return present ? entry_.Write(reason) : entry_.Remove(reason);
    };
    if (!changeEntry(on, error)) {
        return false;
    }
    if (!WriteIniString(SettingsFile(dataDirectory_), kSettingsSection, kSettingKey, on ? "1" : "0", error)) {
        std::string ignored;
        // Restores the entry to match on_, the unchanged setting. A failure here is ignored, so
        // the caller sees only the first error.
        changeEntry(on_, ignored);
        return false;
    }
    on_ = on;
    return true;
}

void AutostartSetting::Refresh() const {
    std::string error;
    // A setting that is off does not remove an entry it finds here; only Switch removes entries.
    if (on_ && !entry_.Write(error)) {
        platform::Trace("autostart entry not written: " + error);
    }
}

}  // namespace orvex::app
