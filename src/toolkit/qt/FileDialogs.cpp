/*
 * Turns a FileDialogRequest into one configured QFileDialog, runs it modally and returns the
 * chosen file as a path. The request's purpose sets both the accept mode and the file mode, and
 * the start folder and the result go through QFile's filesystem name encoding in opposite
 * directions.
 */
#include "toolkit/qt/FileDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "toolkit/qt/QtConversions.h"

namespace orvex::toolkit::qt {
namespace {

// "Profile file (*.pro *.PRO)": the one filter of the dialog.
QString NameFilter(const FileDialogRequest& request) {
    QStringList patterns;
    // Patterns are joined by single spaces, so an empty list gives the description followed by
    // "()".
    for (const std::string& pattern : request.patterns) {
        patterns.append(ToQString(pattern));
    }
    return ToQString(request.filterDescription) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

}  // namespace

std::optional<std::filesystem::path> RunFileDialog(QWidget* parent, const FileDialogRequest& request) {
    const bool save = request.purpose == FileDialogRequest::Purpose::Save;
    QFileDialog dialog(parent, QString(), QFile::decodeName(request.startFolder.c_str()));
    dialog.setNameFilter(NameFilter(request));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save asks before replacing a file (the dialog's default); open takes existing files only.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt adds this only when the name the user gives has no suffix of its own.
    dialog.setDefaultSuffix(ToQString(request.defaultSuffix));
    if (!request.suggestedName.empty()) {
        dialog.selectFile(ToQString(request.suggestedName));
    }
    dialog.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    // A dialog accepted with no selected file counts the same as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString());
}

}  // namespace orvex::toolkit::qt
