// The application-wide catcher of tables dropped on the program's windows.
#include "widgets/tabledrops.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace corvane {

namespace {
const char* const kMark = "corvaneTakesTableDrops";
}

void markTakesTableDrops(QWidget* window) {
    // The mark is read from each event's top-level window, so every child of a marked window takes
    // part.
    window->setProperty(kMark, true);
    window->setAcceptDrops(true);
}

TableDropCatcher::TableDropCatcher(std::function<QString(const QMimeData*)> table, std::function<bool()> accepting,
                                   std::function<void(const QString&)> start, QObject* parent)
    : QObject(parent), table(std::move(table)), accepting(std::move(accepting)), start(std::move(start)) {
    // An application-wide filter sees every object's events before the object itself does.
    if (qApp) qApp->installEventFilter(this);
}

TableDropCatcher::~TableDropCatcher() {
    if (qApp) qApp->removeEventFilter(this);
}

bool TableDropCatcher::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    if (!watched->isWidgetType()) return false;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    if (!window || !window->property(kMark).toBool()) return false;
    auto* drop = static_cast<QDropEvent*>(e);  // enter and move events are drop events too
    const QMimeData* data = drop->mimeData();
    // The table is worked out again only on entering or when the dragged URLs change; moves
    // otherwise reuse the last answer.
    if (type == QEvent::DragEnter || !data || data->urls() != lastUrls) {
        lastUrls = data ? data->urls() : QList<QUrl>();
        lastTable = table(data);
    }
    const QString file = lastTable;
    // Not a table: returning false lets the event reach its widget as usual.
    if (file.isEmpty()) return false;
    // A table that arrives while no run may start is refused and consumed, so no widget takes it
    // as text.
    if (accepting && !accepting()) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    // Enter and move are only accepted; a run starts on the drop itself.
    if (type == QEvent::Drop) start(file);
    return true;
}

}  // namespace corvane
