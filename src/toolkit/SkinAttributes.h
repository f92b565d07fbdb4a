#pragma once

// Reading skin files, shared by the control and menu parsers (internal to the toolkit): the XML
// document with the file name and line numbers for messages, the diagnostics that make a
// problem fatal (strict checking) or a trace (lenient checking), and a reader of an element's
// attributes that knows which ones were used, so that unknown attributes are reported.

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "toolkit/Control.h"
#include "toolkit/Geometry.h"

namespace orvex::toolkit {

enum class SkinCheck;

class SkinDiagnostics {
public:
    explicit SkinDiagnostics(SkinCheck check) : check_(check) {}

    // A problem the lenient check survives: strict checking fails with the first one, lenient
    // checking traces it and goes on.
    void Report(const std::string& message);
    // A problem no check survives.
    void Fail(const std::string& message);
    [[nodiscard]] bool Failed() const { return !error_.empty(); }
    [[nodiscard]] const std::string& Error() const { return error_; }

private:
    SkinCheck check_;
    std::string error_;
};

class SkinDocument {
public:
    // Reads file of folder; null, with the reason in diagnostics, when it is missing or malformed.
    static std::unique_ptr<SkinDocument> Load(const std::filesystem::path& folder, std::string_view file,
                                              SkinDiagnostics& diagnostics, bool fatal);

    [[nodiscard]] pugi::xml_node Root() const { return document_.document_element(); }
    [[nodiscard]] const std::string& File() const { return file_; }
    // "file:line" of node, for messages.
    [[nodiscard]] std::string Where(pugi::xml_node node) const;

private:
    SkinDocument() = default;

    std::string file_;
    std::string source_;
    pugi::xml_document document_;
};

class AttributeReader {
public:
    AttributeReader(const SkinDocument& document, pugi::xml_node element, SkinDiagnostics& diagnostics)
        : document_(document), element_(element), diagnostics_(diagnostics) {}

    // Each returns the attribute's value, or nothing when it is absent or malformed (reported).
    std::optional<std::string> String(const char* name);
    std::optional<bool> Bool(const char* name);
    std::optional<int> Int(const char* name);
    // "#AARRGGBB" or "#RRGGBB" (fully opaque).
    std::optional<Argb> Color(const char* name);
    // "left,top,right,bottom".
    std::optional<Insets> InsetsOf(const char* name);
    // text (plain) or textkey (a language key); having both is a problem.
    std::optional<TextSource> Text();

    // Reports every attribute of the element that none of the calls above asked for.
    void ReportUnknown();
    void Report(const std::string& message);

private:
    std::optional<std::string_view> Take(const char* name);
    void ReportMalformed(const char* name, std::string_view value, std::string_view expected);

    const SkinDocument& document_;
    pugi::xml_node element_;
    SkinDiagnostics& diagnostics_;
    std::set<std::string, std::less<>> read_;
};

}  // namespace orvex::toolkit
