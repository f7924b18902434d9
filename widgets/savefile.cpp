// The save dialog with its remembered folder, and the write behind it.
#include "widgets/savefile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include "core/folders.h"
#include "widgets/backdrop.h"

namespace corvane {

namespace {

const char* const kFolderKey = "save/lastFolder";

SaveFileChooser& chooser() {
    static SaveFileChooser c;
    return c;
}

QString askWithDialog(QWidget* parent, const QString& title, const QString& suggestedPath, const QString& filter) {
    QFileDialog dialog(parent, title, suggestedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QFileInfo(suggestedPath).suffix());
    dialog.selectFile(QFileInfo(suggestedPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// The working folder's copy of the input may not be replaced.
bool isUntouchedCopy(const QString& path) {
    const Folders f = Folders::fromExecutable();
    const QFileInfo target(path);
    for (const char* name : {corvane::WorkingFiles::kUntouchedTable, corvane::WorkingFiles::kUntouchedSource}) {
        const QFileInfo copy(QFile::decodeName(f.work(name).string().c_str()));
        if (copy.exists() && target.exists() && copy.canonicalFilePath() == target.canonicalFilePath()) return true;
    }
    return false;
}

}  // namespace

void setSaveFileChooser(SaveFileChooser c) { chooser() = std::move(c); }

QString lastSaveFolder() {
    const QString folder = QSettings(QStringLiteral("Corvane"), QStringLiteral("corvane")).value(kFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

bool saveWithDialog(QWidget* parent, const QString& title, const QString& fileName, const QString& filter,
                    const QByteArray& bytes) {
    const QString suggested = QDir(lastSaveFolder()).filePath(fileName);
    const QString path = chooser() ? chooser()(parent, title, suggested, filter)
                                   : askWithDialog(parent, title, suggested, filter);
    if (path.isEmpty()) return false;
    if (isUntouchedCopy(path)) {
        alert(parent, QStringLiteral("That is the untouched copy of the input, which is always kept; choose another "
                                     "name:\n") + path);
        return false;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        alert(parent, QStringLiteral("The file could not be saved:\n") + path + QStringLiteral("\n") +
                          out.errorString());
        return false;
    }
    QSettings(QStringLiteral("Corvane"), QStringLiteral("corvane"))
        .setValue(kFolderKey, QFileInfo(path).absolutePath());
    return true;
}

}  // namespace corvane
