#include "app/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/Trace.h"
#include "storage/FileBytes.h"

namespace orvex::app {
namespace {

// A carriage return counts as blank: one left at the end of a line must not make a header or
// key another than the same line read with a line feed after it (as it is once a line is added).
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::string_view inside = trimmed.substr(1);
    return Trim(inside.substr(0, inside.find(']')));
}

// The key and value of a "key=value" line, or nothing for any other line.
std::optional<std::pair<std::string_view, std::string_view>> KeyAndValue(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

std::string_view WithoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string ToText(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct SettingsText {
    std::string text;
    // The file is larger than kLargestSettingsFile: text holds its whole lines within the limit.
    bool cut = false;
};

// The text of a settings file, read no further than kLargestSettingsFile bytes; nothing (with
// the reason in error) when it cannot be read.
std::optional<SettingsText> ReadSettingsText(const std::filesystem::path& file, std::string& error) {
    const auto bytes = storage::ReadFileBytes(file, kLargestSettingsFile + 1, error);
    if (!bytes) {
        return std::nullopt;
    }
    SettingsText read{ToText(*bytes)};
    if (read.text.size() > kLargestSettingsFile) {
        // A line cut at the limit could give another value ("lanId=12" cut to "lanId=1").
        const std::size_t lastLineEnd = read.text.rfind('\n', kLargestSettingsFile - 1);
        read.text.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
        read.cut = true;
    }
    return read;
}

std::string TooLargeMessage(const std::filesystem::path& file) {
    return file.string() + " is larger than a settings file can be (" + std::to_string(kLargestSettingsFile) +
           " bytes)";
}

}  // namespace

IniText::IniText(std::string_view text) {
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // A carriage return is part of the line end only before a line feed: one that ends the
        // text belongs to the line, so that a line end added after it cannot change the line.
        const bool crlf = newline != std::string_view::npos && !line.empty() && line.back() == '\r';
        Line entry{std::string(crlf ? line.substr(0, line.size() - 1) : line), ""};
        if (newline != std::string_view::npos) {
            entry.end = crlf ? "\r\n" : "\n";
            text.remove_prefix(newline + 1);
        } else {
            text = {};
        }
        lines_.push_back(std::move(entry));
    }
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
    const auto header = FindSection(section);
    if (!header) {
        return std::nullopt;
    }
    const auto line = FindKey(*header, key);
    if (!line) {
        return std::nullopt;
    }
    return std::string(WithoutQuotes(KeyAndValue(lines_[*line].content)->second));
}

void IniText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string entry = std::string(key) + "=" + std::string(value);
    const auto header = FindSection(section);
    if (!header) {
        if (!lines_.empty() && lines_.back().end.empty()) {
            lines_.back().end = LineEnd();
        }
        lines_.push_back({std::string("[").append(section).append("]"), LineEnd()});
        lines_.push_back({entry, LineEnd()});
        return;
    }
    if (const auto line = FindKey(*header, key)) {
        lines_[*line].content = entry;
        return;
    }
    std::size_t last = SectionEnd(*header) - 1;
    while (last > *header && Trim(lines_[last].content).empty()) {
        --last;
    }
    if (lines_[last].end.empty()) {
        lines_[last].end = LineEnd();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1), Line{entry, LineEnd()});
}

std::string IniText::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.content + line.end;
    }
    return text;
}

std::optional<std::size_t> IniText::FindSection(std::string_view section) const {
    for (std::size_t index = 0; index < lines_.size(); ++index) {
        const auto name = SectionName(lines_[index].content);
        if (name && EqualIgnoringCase(*name, Trim(section))) {
            return index;
        }
    }
    return std::nullopt;
}

std::size_t IniText::SectionEnd(std::size_t header) const {
    std::size_t end = header + 1;
    while (end < lines_.size() && !SectionName(lines_[end].content)) {
        ++end;
    }
    return end;
}

std::optional<std::size_t> IniText::FindKey(std::size_t header, std::string_view key) const {
    const std::size_t end = SectionEnd(header);
    for (std::size_t index = header + 1; index < end; ++index) {
        const auto entry = KeyAndValue(lines_[index].content);
        if (entry && EqualIgnoringCase(entry->first, Trim(key))) {
            return index;
        }
    }
    return std::nullopt;
}

std::string IniText::LineEnd() const {
    const bool crlf = std::any_of(lines_.begin(), lines_.end(), [](const Line& line) { return line.end == "\r\n"; });
    return crlf ? "\r\n" : "\n";
}

int IniInteger(std::string_view value, int defaultValue) {
    if (value.empty()) {
        return defaultValue;
    }
    const bool negative = value.front() == '-';
    if (negative || value.front() == '+') {
        value.remove_prefix(1);
    }
    std::uint32_t number = 0;  // wraps around like the system's conversion
    for (const char digit : value) {
        if (digit < '0' || digit > '9') {
            break;
        }
        number = number * 10u + static_cast<std::uint32_t>(digit - '0');
    }
    if (negative) {
        number = 0u - number;
    }
    return static_cast<int>(number);
}

std::optional<std::string> ReadIniString(const std::filesystem::path& file, std::string_view section,
                                         std::string_view key) {
    std::string ignored;  // a missing or unreadable file is a file without the key
    const auto read = ReadSettingsText(file, ignored);
    if (!read) {
        return std::nullopt;
    }
    if (read->cut) {
        platform::Trace("settings: " + TooLargeMessage(file) + "; only the lines within that size are read");
    }
    return IniText(read->text).Value(section, key);
}

int ReadIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   int defaultValue) {
    const std::optional<std::string> value = ReadIniString(file, section, key);
    return value ? IniInteger(*value, defaultValue) : defaultValue;
}

bool WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value, std::string& error) {
    std::string text;
    if (storage::FileExists(file)) {
        const auto read = ReadSettingsText(file, error);
        if (!read) {
            return false;
        }
        if (read->cut) {  // rewriting it would lose what lies beyond the limit
            error = TooLargeMessage(file) + "; it is left as it is";
            return false;
        }
        text = read->text;
    }
    IniText ini(text);
    ini.SetValue(section, key, value);
    const std::string updated = ini.Text();
    return storage::WriteFileAtomically(file, std::as_bytes(std::span(updated)), error);
}

}  // namespace orvex::app
