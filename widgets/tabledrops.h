// Tables dropped on any of the program's windows start a run, as a drop on the
// main window's drop zone does. A window takes part once it is marked; one
// catcher, watching the whole application, decides which drops are tables and
// hands them to the run, so no window (a report area least of all) takes a
// dropped table as text.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QMimeData;
class QWidget;

namespace corvane {

// Lets `window` and everything in it take dropped tables.
void markTakesTableDrops(QWidget* window);

class TableDropCatcher : public QObject {
public:
    // `table` picks the dropped table from a drop's data (empty: not a table,
    // the drop goes where it would have gone); `accepting` tells whether a run
    // may start now; `start` starts it.
    TableDropCatcher(std::function<QString(const QMimeData*)> table, std::function<bool()> accepting,
                     std::function<void(const QString&)> start, QObject* parent);
    ~TableDropCatcher() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::function<QString(const QMimeData*)> table;
    std::function<bool()> accepting;
    std::function<void(const QString&)> start;
    // The answer for the drag under way: a drag's moves ask again and again.
    QList<QUrl> lastUrls;
    QString lastTable;
};

}  // namespace corvane
