// Saving a result where the user chooses: a save dialog that starts in the
// folder saved to last time (kept in the user's settings), and the write that
// replaces a chosen file only once the new content is whole (a device or FIFO
// is written in place) and never touches the working folder's files.
#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

class QWidget;

namespace corvane {

// Asks where to save: `title` heads the dialog, `fileName` is the suggested
// name, `filter` the file types ("ASL source (*.dsl)"). The answer is a full
// path, or empty when the user cancelled.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& title, const QString& suggestedPath,
                                              const QString& filter)>;

// Replaces the save dialog (for tests); an empty chooser brings the dialog back.
void setSaveFileChooser(SaveFileChooser chooser);

// The folder the dialog starts in: the last one saved to, else the home folder.
QString lastSaveFolder();

// Asks for a file name and writes `bytes` there. Remembers the folder when the
// file is written; tells the user when it cannot be. A file of the working
// folder, or one of `inputs` (the files the run read), is never replaced: the
// user is told to choose another name. True when written.
bool saveWithDialog(QWidget* parent, const QString& title, const QString& fileName, const QString& filter,
                    const QByteArray& bytes, const std::vector<std::filesystem::path>& inputs = {});

}  // namespace corvane
