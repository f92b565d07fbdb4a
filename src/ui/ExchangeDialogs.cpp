#include "ui/ExchangeDialogs.h"

#include <optional>
#include <utility>

#include "platform/TextCase.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/MsgWnd.h"

namespace orvex::ui {

ExchangeDialogs::ExchangeDialogs(toolkit::WindowImplBase& owner, ExchangeFileKind kind, std::filesystem::path startFolder)
    : owner_(owner), kind_(kind), startFolder_(std::move(startFolder)) {}

toolkit::FileDialogRequest ExchangeDialogs::Request(toolkit::FileDialogRequest::Purpose purpose) const {
    const std::string extension(kind_.extension);
    toolkit::FileDialogRequest request;
    request.purpose = purpose;
    request.filterDescription = owner_.GetToolkit().GetResources().Text(kind_.filterTextKey);
    request.patterns = {"*." + extension, "*." + platform::ToUpperCase(extension)};
    if (purpose == toolkit::FileDialogRequest::Purpose::Save) {
        request.defaultSuffix = extension;
    }
    request.startFolder = startFolder_;
    return request;
}

bool ExchangeDialogs::Export(const FileAction& write) const {
    return Run(toolkit::FileDialogRequest::Purpose::Save, write, "export_failed_text");
}

bool ExchangeDialogs::Import(const FileAction& read) const {
    return Run(toolkit::FileDialogRequest::Purpose::Open, read, "import_failed_text");
}

bool ExchangeDialogs::Run(toolkit::FileDialogRequest::Purpose purpose, const FileAction& action,
                          std::string_view failureKey) const {
    const std::optional<std::filesystem::path> file = owner_.GetToolkit().GetFrontEnd().ChooseFile(owner_, Request(purpose));
    if (!file) {
        return false;
    }
    std::string error;
    if (action(*file, error)) {
        return true;
    }
    ShowWarningText(owner_, owner_.GetToolkit().GetResources().Text(failureKey) + "\n" + error);
    return false;
}

}  // namespace orvex::ui
