#include "app/opendialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "core/tables/tables.h"

namespace {

const char* const kFolderKey = "open/lastFolder";

std::function<QString(QWidget*)>& chooser() {
    static std::function<QString(QWidget*)> c;
    return c;
}

// A file dialog that also takes a folder of tables: Open on a folder that
// holds a DSDT chooses it instead of going into it.
class TableDialog : public QFileDialog {
public:
    explicit TableDialog(QWidget* parent)
        : QFileDialog(parent, QStringLiteral("Open a DSDT"),
                      QSettings().value(kFolderKey, QDir::homePath()).toString(),
                      QStringLiteral("ACPI tables and sources (*.aml *.dsl *.dat *.bin *.txt *.log);;All files (*)")) {
        setFileMode(QFileDialog::ExistingFile);
        // The desktop's own dialog would not let this class see the folder chosen.
        setOption(QFileDialog::DontUseNativeDialog);
    }
    QString chosen;

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        const QString path = files.isEmpty() ? QString() : files.constFirst();
        const QFileInfo info(path);
        // A folder that holds a DSDT is a machine's tables.
        if (info.isDir() && corvane::readMachineTables(QFile::encodeName(path).toStdString()).found()) {
            chosen = path;
            done(QDialog::Accepted);
            return;
        }
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty()) chosen = selectedFiles().constFirst();
    }
};

}  // namespace

void setOpenChooser(std::function<QString(QWidget*)> c) { chooser() = std::move(c); }

QString chooseTableToOpen(QWidget* parent) {
    if (chooser()) return chooser()(parent);
    TableDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen.isEmpty()) return {};
    QSettings().setValue(kFolderKey, QFileInfo(dialog.chosen).absolutePath());
    return dialog.chosen;
}
