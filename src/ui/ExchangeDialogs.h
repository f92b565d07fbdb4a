#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "storage/Exchange.h"
#include "toolkit/FileDialog.h"

namespace orvex::toolkit {
class ResourceManager;
class WindowImplBase;
}

namespace orvex::ui {

// A kind of exchange file as the file dialogs offer it: the language key of its filter's
// description and its extension, which names the filter's patterns (in both letter cases) and
// is given to a saved name typed without one; and the language key that tells why a file that
// is not exactly one record long was not imported.
struct ExchangeFileKind {
    std::string_view filterTextKey;
    std::string_view extension;
    std::string_view notOneRecordTextKey;
};

inline constexpr ExchangeFileKind kProfileFiles{"profile_file_text", "pro", "import_not_profile_text"};
inline constexpr ExchangeFileKind kMacroFiles{"macro_file_text", "macro", "import_not_macro_text"};

// Why an import of file did not happen, for ShowImportFailure: when the file was refused for
// what it holds (found.fault), the file and the reason in the current language; otherwise error,
// which says what could not be read or written.
std::string ImportFailureText(const toolkit::ResourceManager& texts, ExchangeFileKind kind,
                              const std::filesystem::path& file, const storage::ImportedFile& found,
                              const std::string& error);

// The dialogs of one kind of exchange file from a window: the system's file dialog (the front
// end's) that picks the file to export to or import from, and the message box that tells the
// user, with the reason, that an export or import failed. The file itself is written or read by
// the caller (on the file worker), whose outcome comes back later: a callback that shows it
// holds a copy of the dialogs, whose window must still be there then.
//
//   const ExchangeDialogs dialogs(mainWindow, kProfileFiles);
//   if (const auto file = dialogs.ChooseExportFile()) {
//       files.Export(profile, *file, [dialogs](const std::string& error) { dialogs.ShowExportFailure(error); });
//   }
class ExchangeDialogs {
public:
    // startFolder empty: the dialogs start where the system chooses.
    ExchangeDialogs(toolkit::WindowImplBase& owner, ExchangeFileKind kind, std::filesystem::path startFolder = {});

    // A file to write (the dialog asks before replacing one); nothing when cancelled.
    [[nodiscard]] std::optional<std::filesystem::path> ChooseExportFile() const;
    // An existing file to read; nothing when cancelled.
    [[nodiscard]] std::optional<std::filesystem::path> ChooseImportFile() const;

    // Tells the user that the export or import failed and why; nothing changed.
    void ShowExportFailure(const std::string& error) const;
    void ShowImportFailure(const std::string& error) const;

    // What the file dialog is asked for, with the filter's description in the current language.
    [[nodiscard]] toolkit::FileDialogRequest Request(toolkit::FileDialogRequest::Purpose purpose) const;

private:
    void ShowFailure(std::string_view failureKey, const std::string& error) const;

    toolkit::WindowImplBase& owner_;
    ExchangeFileKind kind_;
    std::filesystem::path startFolder_;
};

}  // namespace orvex::ui
