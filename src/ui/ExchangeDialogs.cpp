/*
 * Helpers and dialogs for exchanging one profile or macro file: they build the file dialog request
 * from the kind's extension and filter text, return the chosen path and remember its folder in the
 * caller's ExchangeFolder. Failure messages are built from language texts and the error a caller
 * passes in. ExchangeDialogs keeps only a reference to its owner window, so every call needs that
 * window alive.
 */
#include "ui/ExchangeDialogs.h"

#include <algorithm>
#include <utility>

#include "platform/TextCase.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/MsgWnd.h"

namespace orvex::ui {

namespace {

// Only out-of-range and missing-left-click faults have their own text; NotOneRecord and None both
// fall through to the kind's not-one-record text.
std::string_view RefusalKey(ExchangeFileKind kind, storage::RecordFault fault) {
    switch (fault) {
        case storage::RecordFault::OutOfRange: return "import_out_of_range_text";
        case storage::RecordFault::NoLeftClick: return "import_no_left_click_text";
        case storage::RecordFault::NotOneRecord:
        case storage::RecordFault::None: break;
    }
    return kind.notOneRecordTextKey;
}

bool CannotBeInFileName(char character) {
    constexpr std::string_view kReserved = "/\\:*?\"<>|";
    const auto code = static_cast<unsigned char>(character);
    // Codes below 0x20 and DEL are control characters; the rest are the reserved path and wildcard
    // characters. The cast keeps bytes of multi-byte UTF-8 characters, which are 0x80 and above,
    // from being treated as controls.
    return code < 0x20 || code == 0x7F || kReserved.find(character) != std::string_view::npos;
}

}  // namespace

std::string ExchangeFileName(std::string_view name, ExchangeFileKind kind) {
    // An empty name gives an empty suggestion rather than a file name of only ".pro" or ".macro".
    if (name.empty()) {
        return {};
    }
    std::string fileName(name);
    // Each reserved character becomes one underscore: "A/B:C" as a profile gives "A_B_C.pro".
    std::replace_if(fileName.begin(), fileName.end(), CannotBeInFileName, '_');
    return fileName + "." + std::string(kind.extension);
}

std::string ImportFailureText(const toolkit::ResourceManager& texts, ExchangeFileKind kind,
                              const std::filesystem::path& file, const storage::ImportedFile& found,
                              const std::string& error) {
    // With no content fault, the failure came from reading or writing, so the caller's error text
    // is shown as it is.
    if (found.fault == storage::RecordFault::None) {
        return error;
    }
    return file.string() + ": " + texts.Text(RefusalKey(kind, found.fault));
}

ExchangeDialogs::ExchangeDialogs(toolkit::WindowImplBase& owner, ExchangeFileKind kind, std::filesystem::path startFolder)
    : owner_(owner), kind_(kind), startFolder_(std::move(startFolder)) {}

toolkit::FileDialogRequest ExchangeDialogs::Request(toolkit::FileDialogRequest::Purpose purpose,
                                                    const ExchangeFolder& folder, std::string_view recordName) const {
    const std::string extension(kind_.extension);
    toolkit::FileDialogRequest request;
    request.purpose = purpose;
    request.filterDescription = owner_.GetToolkit().GetResources().Text(kind_.filterTextKey);
    // Both letter cases are listed, e.g. "*.pro" and "*.PRO", so that the filter matches
    // upper-case files on systems where patterns are case-sensitive.
    request.patterns = {"*." + extension, "*." + platform::ToUpperCase(extension)};
    if (purpose == toolkit::FileDialogRequest::Purpose::Save) {
        // Only a save gets a default suffix; an open dialog picks an existing file and needs none.
        request.defaultSuffix = extension;
    }
    // The folder of the last chosen file wins over the start folder; both empty leaves the choice
    // to the system.
    request.startFolder = folder.LastUsed().empty() ? startFolder_ : folder.LastUsed();
    request.suggestedName = ExchangeFileName(recordName, kind_);
    return request;
}

std::optional<std::filesystem::path> ExchangeDialogs::ChooseExportFile(ExchangeFolder& folder,
                                                                        std::string_view recordName) const {
    return Choose(Request(toolkit::FileDialogRequest::Purpose::Save, folder, recordName), folder);
}

std::optional<std::filesystem::path> ExchangeDialogs::ChooseImportFile(ExchangeFolder& folder) const {
    return Choose(Request(toolkit::FileDialogRequest::Purpose::Open, folder), folder);
}

std::optional<std::filesystem::path> ExchangeDialogs::Choose(const toolkit::FileDialogRequest& request,
                                                             ExchangeFolder& folder) const {
    std::optional<std::filesystem::path> file = owner_.GetToolkit().GetFrontEnd().ChooseFile(owner_, request);
    // A cancelled dialog returns nothing and leaves the remembered folder unchanged.
    if (file) {
        folder.Remember(*file);
    }
    return file;
}

void ExchangeDialogs::ShowExportFailure(const std::string& error) const { ShowFailure("export_failed_text", error); }

void ExchangeDialogs::ShowImportFailure(const std::string& error) const { ShowFailure("import_failed_text", error); }

void ExchangeDialogs::ShowFailure(std::string_view failureKey, const std::string& error) const {
    // The message is the failure's language text, a line break, then the reason.
    ShowWarningText(owner_, owner_.GetToolkit().GetResources().Text(failureKey) + "\n" + error);
}

}  // namespace orvex::ui
