/*
 * Builds the two verdict windows and the report area they share, each at a fixed size with buttons
 * placed by hand. The main window fills a window through setReport, setTable or setSource,
 * setInputs and then setRun. setRun marks the window as latest again, and setLatest(false) from a
 * newer run disables the buttons that act on the working folder. The save buttons keep working on
 * the window's own copy of the text. The working-folder actions test the latest flag again
 * themselves instead of relying only on the buttons being disabled.
 */
#include "app/resultwindows.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include "core/override.h"
#include "core/workfiles.h"
#include "widgets/identity.h"
#include "widgets/savefile.h"
#include "widgets/tabledrops.h"
#include "app/menubar1.h"

namespace {

// A dark tone of the results background, for the label that paints its own.
const QColor kLabelBackground(0x17, 0x2b, 0x41);

// NoFocus means clicking a button leaves the keyboard focus where it was, for example in the
// report.
QPushButton* button(const char* name, const QString& caption, const QRect& geometry, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Every label made here gets the object name StaticText1. The Window colour of the palette shows
// only where the caller turns on autoFillBackground. The plain-text format keeps the support
// address from being read as markup.
QLabel* whiteLabel(const QString& text, const QRect& geometry, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName("StaticText1");
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Window, kLabelBackground);
    l->setPalette(pal);
    return l;
}

// With WA_DeleteOnClose, closing deletes the window, and the main window's QPointer to it turns
// null, so the next verdict builds a new window. The window is centred only here, at construction.
void setupWindow(QWidget* w, const char* name, const QString& title, int width, int height) {
    w->setObjectName(name);
    w->setWindowTitle(title);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setFixedSize(width, height);
    corvane::centreOnScreen(w);
    // Escape closes the window; a table dropped on it starts a run.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    QObject::connect(escape, &QShortcut::activated, w, &QWidget::close);
    corvane::markTakesTableDrops(w);
}

// The length is passed explicitly, so the bytes are copied as they are, zero bytes included; a
// compiled table is binary.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

QString reportText(const std::string& report) { return QString::fromUtf8(report.data(), qsizetype(report.size())); }

}  // namespace

// The fixed-pitch system font keeps the compiler's column-aligned report lined up. The Base and
// Text colours are fixed so the report reads the same under a dark theme.
ReportArea::ReportArea(MenuBar1* bar, QWidget* parent) : QTextEdit(parent), bar(bar) {
    setObjectName("data");
    setAcceptRichText(false);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::StyledPanel);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(249, 227, 152));
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
}

// Without a menu bar (never given, or deleted since, which the QPointer tracks), the menu stays
// empty and contextMenuEvent shows nothing. Setting the edit target first makes the shared actions
// work on this report even when another text area had the focus last. The items are the menu bar's
// own actions, so their shortcuts and enabled states are the same ones.
void ReportArea::data_ConstructContextualMenu(QMenu& menu) {
    if (!bar) return;
    bar->setEditTarget(this);
    menu.addAction(bar->EditCopy);
    menu.addAction(bar->EditPaste);
    menu.addAction(bar->EditCut);
    menu.addAction(bar->EditSelectAll);
}

// Any paste or drop that carries URLs is refused here; for everything else QTextEdit decides.
bool ReportArea::canInsertFromMimeData(const QMimeData* source) const {
    return !source->hasUrls() && QTextEdit::canInsertFromMimeData(source);
}

// This replaces QTextEdit's standard context menu entirely, and an empty menu is not shown at all.
void ReportArea::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu(this);
    data_ConstructContextualMenu(menu);
    if (!menu.isEmpty()) menu.exec(e->globalPos());
}

Compilation::Compilation(MenuBar1* bar)
    : Backdrop(QStringLiteral("fondoresults"), nullptr, corvane::documentWindowFlags()) {
    // Taller than the report, label and buttons need: the last row saves the
    // table and the override archive.
    setupWindow(this, "Compilation", QStringLiteral("Compilation"), 600, 369);
    data = new ReportArea(bar, this);
    data->setGeometry(20, 14, 560, 249);
    StaticText1 = whiteLabel(
        QStringLiteral("If you get warnings on this window, please send your DSDT to ") + corvane::kSupportAddress,
        QRect(20, 275, 560, 20), this);
    // The palette background set by whiteLabel is painted only with auto-fill turned on.
    StaticText1->setAutoFillBackground(true);  // not transparent
    BevelButton1 = button("BevelButton1", QStringLiteral("Gimme my fixed DSDT dude!"), QRect(102, 307, 199, 22), this);
    BevelButton2 = button("BevelButton2", QStringLiteral("Letz add some hackz"), QRect(305, 307, 193, 22), this);
    closeButton = button("close", QStringLiteral("Close"), QRect(520, 307, 60, 22), this);
    saveTable = button("saveTable", QStringLiteral("Save table\u2026"), QRect(102, 337, 199, 22), this);
    saveOverride =
        button("saveOverride", QStringLiteral("Save override archive\u2026"), QRect(305, 337, 193, 22), this);
    saveOverride->setToolTip(QStringLiteral(
        "An early initrd archive for Linux that replaces the firmware's DSDT with this one (its OEM revision "
        "raised by one). See the README for how to install it."));
    // The window starts with no table, so both save buttons begin disabled.
    setTable({});
    connect(BevelButton1, &QPushButton::clicked, this, &Compilation::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &Compilation::BevelButton2_Action);
    connect(closeButton, &QPushButton::clicked, this, &Compilation::close_Action);
    connect(saveTable, &QPushButton::clicked, this, &Compilation::saveTable_Action);
    connect(saveOverride, &QPushButton::clicked, this, &Compilation::saveOverride_Action);
}

// Each new verdict goes through here, which enables the working-folder buttons again.
void Compilation::setRun(int run) {
    run_ = run;
    setLatest(true);
}

void Compilation::setLatest(bool now) {
    latest = now;
    BevelButton1->setEnabled(latest);
    BevelButton2->setEnabled(latest);
}

void Compilation::setReport(const std::string& report) { data->setPlainText(reportText(report)); }

// An empty table disables both save buttons. showCompileResult passes an empty string when the
// compiled file could not be read.
void Compilation::setTable(const std::string& compiled) {
    table = compiled;
    saveTable->setEnabled(!table.empty());
    saveOverride->setEnabled(!table.empty());
}

// The suggested file name is the working folder's own table name.
void Compilation::saveTable_Action() {
    if (table.empty()) return;
    corvane::saveWithDialog(this, QStringLiteral("Save table"), QString::fromLatin1(corvane::WorkingFiles::kTable),
                            QStringLiteral("Compiled ACPI table (*.aml)"), bytes(table), inputs);
}

// overrideArchive may throw. Its message is shown in an alert, and nothing is saved.
void Compilation::saveOverride_Action() {
    if (table.empty()) return;
    std::string archive;
    try {
        archive = corvane::overrideArchive(table);
    } catch (const std::exception& e) {
        corvane::alert(this, QStringLiteral("No override archive can be made: ") + QString::fromUtf8(e.what()));
        return;
    }
    corvane::saveWithDialog(this, QStringLiteral("Save override archive"), QStringLiteral("acpi_override.cpio"),
                            QStringLiteral("cpio archive (*.cpio)"), bytes(archive), inputs);
}

// The working folder is opened only while this window reports the latest run. The window then
// closes, and so deletes itself.
void Compilation::BevelButton1_Action() {
    if (!latest) return;
    corvane::openWorkingFolder(this);
    close();
}

// close() with WA_DeleteOnClose only schedules the deletion, so the signal emitted after it still
// reaches the connected slot.
void Compilation::BevelButton2_Action() {
    if (!latest) return;
    close();
    emit hacksRequested();
}

void Compilation::close_Action() { close(); }

Nocompilation::Nocompilation(MenuBar1* bar)
    : Backdrop(QStringLiteral("fondoresults"), nullptr, corvane::documentWindowFlags()) {
    // Taller than the report, label and buttons need: the last row holds the
    // guarded repair and its progress.
    setupWindow(this, "Nocompilation", QStringLiteral("Compilation failed"), 600, 367);
    data = new ReportArea(bar, this);
    data->setGeometry(20, 11, 560, 225);
    StaticText1 = whiteLabel(QStringLiteral("Please send this report to  ") + corvane::kSupportAddress +
                                 QStringLiteral("  with a copy of the DSDT.orig file to include a fix for it on "
                                                "next version, thanks."),
                             QRect(20, 248, 560, 39), this);
    StaticText1->setWordWrap(true);
    BevelButton1 =
        button("BevelButton1", QStringLiteral("Gimme my .dsl file anyway dude..."), QRect(140, 299, 321, 22), this);
    closeButton = button("close", QStringLiteral("Close"), QRect(520, 299, 60, 22), this);
    guard = button("guard", QStringLiteral("Repair until it compiles"), QRect(140, 329, 321, 22), this);
    guard->setToolTip(QStringLiteral(
        "Disassembles the untouched table again with the machine's SSDTs and inferred argument counts, then "
        "repairs it, withdrawing every repair that adds compiler errors."));
    // The bar stays hidden until a thorough repair reports progress through showProgress.
    guardbar = new QProgressBar(this);
    guardbar->setObjectName("guardbar");
    guardbar->setGeometry(470, 329, 110, 22);
    guardbar->setRange(0, 1);
    guardbar->setValue(0);
    guardbar->setVisible(false);
    saveSource = button("saveSource", QStringLiteral("Save source\u2026"), QRect(20, 329, 110, 22), this);
    setSource({});
    connect(BevelButton1, &QPushButton::clicked, this, &Nocompilation::BevelButton1_Action);
    connect(closeButton, &QPushButton::clicked, this, &Nocompilation::close_Action);
    connect(guard, &QPushButton::clicked, this, &Nocompilation::guard_Action);
    connect(saveSource, &QPushButton::clicked, this, &Nocompilation::saveSource_Action);
}

void Nocompilation::setRun(int run) {
    run_ = run;
    setLatest(true);
}

void Nocompilation::setLatest(bool now) {
    latest = now;
    enableButtons();
}

// The repair button needs both conditions: the latest run and an input that can be disassembled.
// The .dsl button needs only the latest run.
void Nocompilation::enableButtons() {
    BevelButton1->setEnabled(latest);
    guard->setEnabled(latest && repairable);
}


// Worked cases: (0, 0, "") hides the bar. (0, 1, text) sets the range 0..0, Qt's busy indicator.
// (2, 5, text) shows 2 of 5. A done above total is clamped to total. The comma in the else branch
// runs both calls.
void Nocompilation::showProgress(int done, int total, const QString& text) {
    if (total == 0 && text.isEmpty()) {
        guardbar->setVisible(false);
        return;
    }
    // Busy until the first round is done: a bar at 0 % for a long time says nothing.
    if (total <= 1 || done <= 0) guardbar->setRange(0, 0);
    else guardbar->setRange(0, total), guardbar->setValue(qBound(0, done, total));
    guardbar->setToolTip(text);
    guardbar->setVisible(true);
}

void Nocompilation::setReport(const std::string& report) { data->setPlainText(reportText(report)); }

// An empty source disables the save button.
void Nocompilation::setSource(const std::string& text) {
    source = text;
    saveSource->setEnabled(!source.empty());
}

void Nocompilation::setRepairable(bool can) {
    repairable = can;
    enableButtons();
}

// The text is saved with LF line ends, under the working folder's source name by default.
void Nocompilation::saveSource_Action() {
    if (source.empty()) return;
    corvane::saveWithDialog(this, QStringLiteral("Save source"), QString::fromLatin1(corvane::WorkingFiles::kSource),
                            QStringLiteral("ASL source (*.dsl)"), bytes(corvane::withLfLineEnds(source)), inputs);
}

// If the write fails, an alert is shown and the method returns. The folder is not opened, and the
// window stays open.
void Nocompilation::BevelButton1_Action() {
    if (!latest) return;
    // The failed compile removed dsdt.dsl: the folder gets the source back first.
    if (!source.empty()) {
        try {
            corvane::writeWorkingText(corvane::Folders::fromExecutable(), source);
        } catch (const std::exception& e) {
            corvane::alert(this, QStringLiteral("The repaired source could not be written to the working folder:\n") +
                                     QString::fromLocal8Bit(e.what()));
            return;
        }
    }
    corvane::openWorkingFolder(this);
    close();
}

void Nocompilation::close_Action() { close(); }

// Only the run number leaves here. The main window's repairThoroughly checks again that this is
// the latest run before starting anything.
void Nocompilation::guard_Action() {
    if (!latest || !repairable) return;
    emit thoroughRepairRequested(run_);
}
