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

// The file name an export offers for a profile or macro called name (UTF-8): the name with the
// kind's extension, characters that a file name cannot hold on the desktops the program runs on
// (/ \ : * ? " < > | and control characters) replaced by "_"; empty for an empty name.
std::string ExchangeFileName(std::string_view name, ExchangeFileKind kind);

// The folder the exchange files' dialogs of a window start in for the rest of its session: the
// folder of the file last chosen in one of them; none before the first choice.
class ExchangeFolder {
public:
    [[nodiscard]] const std::filesystem::path& LastUsed() const { return lastUsed_; }
    void Remember(const std::filesystem::path& chosenFile) { lastUsed_ = chosenFile.parent_path(); }

private:
    std::filesystem::path lastUsed_;
};

// The dialogs of one kind of exchange file from a window: the system's file dialog (the front
// end's) that picks the file to export to or import from, and the message box that tells the
// user, with the reason, that an export or import failed. The file itself is written or read by
// the caller (on the file worker), whose outcome comes back later: a callback that shows it
// holds a copy of the dialogs, whose window must still be there then.
//
//   const ExchangeDialogs dialogs(mainWindow, kProfileFiles);
//   if (const auto file = dialogs.ChooseExportFile(folder, "Game")) {
//       files.Export(profile, *file, [dialogs](const std::string& error) { dialogs.ShowExportFailure(error); });
//   }
class ExchangeDialogs {
public:
    // startFolder: where the dialogs start before the session's first choice; empty: where the
    // system chooses.
    ExchangeDialogs(toolkit::WindowImplBase& owner, ExchangeFileKind kind, std::filesystem::path startFolder = {});

    // A file to write (the dialog asks before replacing one), offered under the name of the
    // record exported (ExchangeFileName); nothing when cancelled. Both dialogs start in folder's
    // last used folder, or in the start folder before that, and a chosen file's folder becomes
    // the last used one.
    [[nodiscard]] std::optional<std::filesystem::path> ChooseExportFile(ExchangeFolder& folder,
                                                                        std::string_view recordName) const;
    // An existing file to read; nothing when cancelled.
    [[nodiscard]] std::optional<std::filesystem::path> ChooseImportFile(ExchangeFolder& folder) const;

    // Tells the user that the export or import failed and why; nothing changed.
    void ShowExportFailure(const std::string& error) const;
    void ShowImportFailure(const std::string& error) const;

    // What the file dialog is asked for, with the filter's description in the current language.
    [[nodiscard]] toolkit::FileDialogRequest Request(toolkit::FileDialogRequest::Purpose purpose,
                                                     const ExchangeFolder& folder,
                                                     std::string_view recordName = {}) const;

private:
    [[nodiscard]] std::optional<std::filesystem::path> Choose(const toolkit::FileDialogRequest& request,
                                                              ExchangeFolder& folder) const;
    void ShowFailure(std::string_view failureKey, const std::string& error) const;

    toolkit::WindowImplBase& owner_;
    ExchangeFileKind kind_;
    std::filesystem::path startFolder_;
};

}  // namespace orvex::ui
