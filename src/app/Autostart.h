#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvex::app {

// The desktop's name of the program: its desktop entry, its icon and its autostart entry.
inline constexpr std::string_view kDesktopId = "org.orvex.Orvex";

// The option that starts the program in the notification area, as the autostart entry does.
inline constexpr std::string_view kTrayOption = "--tray";

// program as one argument of a desktop entry's Exec line: in double quotes, with '"', '`', '$'
// and '\' escaped, and the line's own escapes ('\' doubled, '%' doubled) on top.
std::string DesktopExecArgument(const std::filesystem::path& program);

// The text of the autostart entry that starts program in the notification area.
std::string AutostartEntryText(const std::filesystem::path& program);

// The file of the user's autostart entry: "autostart/org.orvex.Orvex.desktop" below
// $XDG_CONFIG_HOME ("$HOME/.config" when that is unset or not an absolute path); empty when
// the environment names neither.
std::filesystem::path AutostartEntryFile(const std::string& xdgConfigHome, const std::string& home);

// The autostart entry of one program.
class AutostartEntry {
public:
    AutostartEntry() = default;
    AutostartEntry(std::filesystem::path file, std::filesystem::path program);

    // Writes the entry (creating its folder) unless it holds that text already. False, with the
    // reason in error, when it cannot be written.
    bool Write(std::string& error) const;
    // Removes the entry; a missing one is no error.
    bool Remove(std::string& error) const;

private:
    std::filesystem::path file_;
    std::filesystem::path program_;
};

// The entry of the running program in the user's autostart folder.
AutostartEntry SystemAutostartEntry();

// The "start with the desktop" setting, kept as key "autostart" of section "SETTING" in
// CONFIG.ini: "1" when on; off when the key is missing or holds anything else. The entry exists
// while the setting is on.
class AutostartSetting {
public:
    // Reads the setting from the data folder's CONFIG.ini.
    AutostartSetting(std::filesystem::path dataDirectory, AutostartEntry entry);

    [[nodiscard]] bool IsOn() const { return on_; }

    // Writes or removes the entry, then stores the setting. False, with the reason in error,
    // when either fails: the entry is then put back as it was and the setting stays unchanged.
    bool Switch(bool on, std::string& error);

    // At start: an entry switched on is written again, so that it starts this program even
    // after the program was moved or the entry deleted. A failure is traced only.
    void Refresh() const;

private:
    std::filesystem::path dataDirectory_;
    AutostartEntry entry_;
    bool on_ = false;
};

}  // namespace orvex::app
