#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::app {

// The text of a settings file in the Windows private-profile form ("[section]" lines followed by
// "key=value" lines), read and changed the way that system's profile functions do: section and
// key names match ignoring ASCII letter case and the blanks around them, the first match
// counts, values lose surrounding blanks and one pair of enclosing quotes, and a change keeps
// every other line, including its line end, as it was.
class IniText {
public:
    explicit IniText(std::string_view text);

    // The value of key in section; nothing when the section or the key is missing.
    [[nodiscard]] std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Sets key in section to value: replaces the key's line, or adds the key after the last
    // line of the section, or adds the section at the end.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    [[nodiscard]] std::string Text() const;

private:
    struct Line {
        std::string content;
        std::string end;  // "\n", "\r\n" or nothing for a last line without one
    };

    [[nodiscard]] std::optional<std::size_t> FindSection(std::string_view section) const;
    [[nodiscard]] std::size_t SectionEnd(std::size_t header) const;
    [[nodiscard]] std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;
    [[nodiscard]] std::string LineEnd() const;

    std::vector<Line> lines_;
};

// The settings file holds a handful of short lines; one far larger than this is not one.
inline constexpr std::size_t kLargestSettingsFile = 64 * 1024;

// The integer a settings value stands for: an optional sign and the decimal digits that follow,
// wrapping around in 32 bits ("12abc" is 12, "-1" is -1); 0 when it holds no number. An empty
// value counts as missing and gives defaultValue.
int IniInteger(std::string_view value, int defaultValue);

// The value of key in section of file; nothing when the file, the section or the key is
// missing. A file larger than a settings file can be is read no further than that size (its
// whole lines within it), and a trace says so.
std::optional<std::string> ReadIniString(const std::filesystem::path& file, std::string_view section,
                                         std::string_view key);

// The integer value of key in section of file, or defaultValue when the file, the section or
// the key is missing. A file larger than a settings file can be is read no further than that
// size (its whole lines within it), and a trace says so.
int ReadIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   int defaultValue);

// Sets key in section of file to value, creating the file when it is missing and keeping the
// rest of it; the file is replaced atomically. An existing file that cannot be read, or that is
// larger than a settings file can be, is left alone and the write fails.
bool WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value, std::string& error);

}  // namespace orvex::app
