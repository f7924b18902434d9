// The save dialog with its remembered folder; the check and the write are the
// core's, as for the command line's outputs.
#include "widgets/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "core/folders.h"
#include "core/outputs.h"
#include "core/workfiles.h"
#include "widgets/backdrop.h"

namespace corvane {

namespace {

const char* const kFolderKey = "save/lastFolder";

// The function stays empty until a test sets one, and while it is empty saveWithDialog uses the
// real dialog.
SaveFileChooser& chooser() {
    static SaveFileChooser c;
    return c;
}

QString askWithDialog(QWidget* parent, const QString& title, const QString& suggestedPath, const QString& filter) {
    QFileDialog dialog(parent, title, suggestedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The suggested name's suffix is added to a typed name that has none: with "report.dsl"
    // suggested, "out" saves as "out.dsl".
    dialog.setDefaultSuffix(QFileInfo(suggestedPath).suffix());
    dialog.selectFile(QFileInfo(suggestedPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void setSaveFileChooser(SaveFileChooser c) { chooser() = std::move(c); }

QString lastSaveFolder() {
    // These are the same organisation and application names as in nameProgram, so the key sits in
    // the program's single settings file.
    const QString folder = QSettings(QStringLiteral("Corvane"), QStringLiteral("corvane")).value(kFolderKey).toString();
    // A remembered folder that no longer exists falls back to the home folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

bool saveWithDialog(QWidget* parent, const QString& title, const QString& fileName, const QString& filter,
                    const QByteArray& bytes, const std::vector<fs::path>& inputs) {
    const QString suggested = QDir(lastSaveFolder()).filePath(fileName);
    const QString path = chooser() ? chooser()(parent, title, suggested, filter)
                                   : askWithDialog(parent, title, suggested, filter);
    if (path.isEmpty()) return false;
    // encodeName gives the path in the file system's local encoding for std::filesystem.
    const fs::path target(QFile::encodeName(path).toStdString());
    // The working folder's files (the untouched copy among them) belong to the
    // runs; the files the run read are the user's.
    const std::string problem = outputProblem({{"The file", target}}, inputs, Folders::fromExecutable().working);
    if (!problem.empty()) {
        alert(parent, QString::fromStdString(problem));
        return false;
    }
    try {
        saveFile(target, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const FileError& e) {
        alert(parent, QStringLiteral("The file could not be saved:\n") + QString::fromStdString(e.what()));
        return false;
    }
    // The folder is remembered only after a successful write; a cancelled, refused or failed save
    // leaves the last good folder in place.
    QSettings(QStringLiteral("Corvane"), QStringLiteral("corvane"))
        .setValue(kFolderKey, QFileInfo(path).absolutePath());
    return true;
}

}  // namespace corvane
