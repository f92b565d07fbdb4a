#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/FileDialog.h"

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

// A kind of exchange file as the file dialogs offer it: the language key of its filter's
// description and its extension, which names the filter's patterns (in both letter cases) and
// is given to a saved name typed without one.
struct ExchangeFileKind {
    std::string_view filterTextKey;
    std::string_view extension;
};

inline constexpr ExchangeFileKind kProfileFiles{"profile_file_text", "pro"};
inline constexpr ExchangeFileKind kMacroFiles{"macro_file_text", "macro"};

// The export and import of one kind of exchange file from a window: the system's file dialog
// (the front end's), then the caller's reading or writing of the chosen file. A file that cannot
// be written or taken is reported to the user in a message box with the reason; a cancelled
// dialog does nothing.
//
//   const ExchangeDialogs dialogs(mainWindow, kProfileFiles);
//   dialogs.Export([&](const std::filesystem::path& file, std::string& error) {
//       return storage::ExportProfile(profile, file, error);
//   });
class ExchangeDialogs {
public:
    // Reads or writes file; false, with the reason in error, when that failed and nothing changed.
    using FileAction = std::function<bool(const std::filesystem::path& file, std::string& error)>;

    // startFolder empty: the dialogs start where the system chooses.
    ExchangeDialogs(toolkit::WindowImplBase& owner, ExchangeFileKind kind, std::filesystem::path startFolder = {});

    // Asks for a file to write (the dialog asks before replacing one) and writes it with write.
    // True when written; false when cancelled or when it failed (the user was told why).
    bool Export(const FileAction& write) const;
    // Asks for an existing file and takes it with read. True when taken; false when cancelled or
    // when it failed (the user was told why).
    bool Import(const FileAction& read) const;

    // What the file dialog is asked for, with the filter's description in the current language.
    [[nodiscard]] toolkit::FileDialogRequest Request(toolkit::FileDialogRequest::Purpose purpose) const;

private:
    bool Run(toolkit::FileDialogRequest::Purpose purpose, const FileAction& action, std::string_view failureKey) const;

    toolkit::WindowImplBase& owner_;
    ExchangeFileKind kind_;
    std::filesystem::path startFolder_;
};

}  // namespace orvex::ui
