/*
 * Provides the shared machinery for reading skin files. SkinDocument keeps each file's bytes so it
 * can turn pugixml offsets into "file:line". SkinDiagnostics either keeps the first failing
 * message or traces a lenient problem. AttributeReader converts and checks attributes by name and
 * records each name it asked for, so unrequested ones can be flagged afterwards.
 */
#include "toolkit/SkinAttributes.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Trace.h"
#include "toolkit/SkinParser.h"

namespace orvex::toolkit {
namespace {

// Accepts only text that from_chars consumes whole. "12" gives 12, while "12px", " 12", "" and a
// value out of Number's range give nothing.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text, int base = 10) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value, base);
    if (problem != std::errc() || stop != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

void SkinDiagnostics::Report(const std::string& message) {
    if (check_ == SkinCheck::Strict) {
        Fail(message);
    } else {
        platform::Trace("skin: " + message);
    }
}

// Keeps only the first message and drops later failures, so Error names the earliest problem.
void SkinDiagnostics::Fail(const std::string& message) {
    if (error_.empty()) {
        error_ = message;
    }
}

std::unique_ptr<SkinDocument> SkinDocument::Load(const std::filesystem::path& folder, std::string_view file,
                                                 SkinDiagnostics& diagnostics, bool fatal) {
    // When fatal is set, even a missing or malformed file fails in lenient mode. The lambda
    // returns null so that each problem path ends in one return.
    const auto problem = [&](const std::string& message) {
        fatal ? diagnostics.Fail(message) : diagnostics.Report(message);
        return nullptr;
    };
    std::ifstream stream(folder / file, std::ios::binary);
    if (!stream) {
        return problem(std::string(file) + ": cannot be read");
    }
    std::unique_ptr<SkinDocument> document(new SkinDocument());
    document->file_ = file;
    // The text is kept in source_ because the parse-error path and Where count its newlines to
    // turn offsets into line numbers.
    document->source_.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    const pugi::xml_parse_result parsed =
        document->document_.load_buffer(document->source_.data(), document->source_.size());
    if (!parsed) {
        const auto before = document->source_.begin() + std::min<std::ptrdiff_t>(
                                                            parsed.offset, static_cast<std::ptrdiff_t>(document->source_.size()));
        const auto line = std::count(document->source_.begin(), before, '\n') + 1;
        return problem(std::string(file) + ":" + std::to_string(line) + ": " + parsed.description());
    }
    if (!document->Root()) {
        return problem(std::string(file) + ": no root element");
    }
    return document;
}

std::string SkinDocument::Where(pugi::xml_node node) const {
    const auto offset = std::clamp<std::ptrdiff_t>(node.offset_debug(), 0, static_cast<std::ptrdiff_t>(source_.size()));
    const auto line = std::count(source_.begin(), source_.begin() + offset, '\n') + 1;
    return file_ + ":" + std::to_string(line);
}

// Records a name only when the attribute is present, but before its value is checked. A malformed
// attribute is therefore reported as malformed and not also as unknown.
std::optional<std::string_view> AttributeReader::Take(const char* name) {
    const pugi::xml_attribute attribute = element_.attribute(name);
    if (!attribute) {
        return std::nullopt;
    }
    read_.insert(name);
    return std::string_view(attribute.value());
}

void AttributeReader::Report(const std::string& message) {
    diagnostics_.Report(document_.Where(element_) + ": <" + element_.name() + ">: " + message);
}

void AttributeReader::ReportMalformed(const char* name, std::string_view value, std::string_view expected) {
    Report("attribute " + std::string(name) + "=\"" + std::string(value) + "\" is not " + std::string(expected));
}

std::optional<std::string> AttributeReader::String(const char* name) {
    const std::optional<std::string_view> value = Take(name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<bool> AttributeReader::Bool(const char* name) {
    const std::optional<std::string_view> value = Take(name);
    if (!value) {
        return std::nullopt;
    }
    if (*value == "true" || *value == "false") {
        return *value == "true";
    }
    ReportMalformed(name, *value, "true or false");
    return std::nullopt;
}

std::optional<int> AttributeReader::Int(const char* name) {
    const std::optional<std::string_view> value = Take(name);
    if (!value) {
        return std::nullopt;
    }
    const std::optional<int> number = ParseNumber<int>(*value);
    if (!number) {
        ReportMalformed(name, *value, "a whole number");
    }
    return number;
}

std::optional<Argb> AttributeReader::Color(const char* name) {
    const std::optional<std::string_view> value = Take(name);
    if (!value) {
        return std::nullopt;
    }
    // The guard keeps substr(1) from running on an empty value; otherwise digits is the text after
    // '#'.
    const std::string_view digits = value->substr(value->empty() ? 0 : 1);
    const std::optional<Argb> color = value->starts_with('#') && (digits.size() == 6 || digits.size() == 8)
                                          ? ParseNumber<Argb>(digits, 16)
                                          : std::nullopt;
    if (!color) {
        ReportMalformed(name, *value, "a colour #AARRGGBB or #RRGGBB");
        return std::nullopt;
    }
    // Six digits get full opacity: "#FF0000" parses to 0x00FF0000 and becomes 0xFFFF0000. Eight
    // digits are kept as given, so "#80FF0000" stays 0x80FF0000.
    return digits.size() == 6 ? (0xFF000000U | *color) : *color;
}

std::optional<Insets> AttributeReader::InsetsOf(const char* name) {
    const std::optional<std::string_view> value = Take(name);
    if (!value) {
        return std::nullopt;
    }
    // Splits on commas, and each piece must be a whole number, with exactly four pieces. "1,2,3,4"
    // succeeds, while "1,2,3", "1,2,,4", "1, 2,3,4" and "1,2,3,4,5" fall through to the report.
    std::vector<int> numbers;
    std::string_view rest = *value;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::optional<int> number = ParseNumber<int>(rest.substr(0, comma));
        if (!number) {
            break;
        }
        numbers.push_back(*number);
        if (comma == std::string_view::npos) {
            if (numbers.size() == 4) {
                return Insets{numbers[0], numbers[1], numbers[2], numbers[3]};
            }
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    ReportMalformed(name, *value, "four numbers left,top,right,bottom");
    return std::nullopt;
}

// Both attributes are taken before choosing, so each counts as read. When both appear, the problem
// is reported and textkey wins.
std::optional<TextSource> AttributeReader::Text() {
    std::optional<std::string> text = String("text");
    std::optional<std::string> key = String("textkey");
    if (text && key) {
        Report("has both text and textkey");
    }
    if (key) {
        return TextSource{*std::move(key), true};
    }
    if (text) {
        return TextSource{*std::move(text), false};
    }
    return std::nullopt;
}

// Must run after every read of the element, since it reports whatever Take has not recorded.
void AttributeReader::ReportUnknown() {
    for (const pugi::xml_attribute attribute : element_.attributes()) {
        if (!read_.contains(attribute.name())) {
            Report("unknown attribute " + std::string(attribute.name()));
        }
    }
}

}  // namespace orvex::toolkit
