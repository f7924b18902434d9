/*
 * Builds the hack window: eight tri-state HackBoxes, each with a clickable label to its right,
 * three buttons inside a group frame, and a progress bar. Patch serves as the HackView: the pass
 * that host_.addhack runs reads and sets the boxes, shows messages and moves the bar through the
 * overrides below. Before acting, "Hack it!" and "Compile" both ask host_.busy and refuse while a
 * run is going. "Compile" first writes the main window's working text to the working source file,
 * and compiles only if that write succeeded.
 */
#include "hacks/patch.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "widgets/backdrop.h"
#include "widgets/tabledrops.h"
#include "core/folders.h"
#include "core/workfiles.h"

using corvane::hacks::BoxState;
using corvane::hacks::Hack;

namespace {

// boxes_ holds eight entries, so any Hack passed here must convert to a value below 8.
size_t index(Hack h) { return static_cast<size_t>(h); }

// Takes the palette by value and returns the changed copy; the caller must set it back on the
// widget.
QPalette whiteText(QPalette p) {
    p.setColor(QPalette::WindowText, Qt::white);
    return p;
}

// The background picture; without it a dark fill keeps the white labels readable.
void paintBackground(QWidget* w) {
    // The picture is scaled to the window's size at this moment, so it must be drawn after
    // setFixedSize has fixed that size at 300x280.
    QPixmap picture = corvane::picture(QStringLiteral("fondohacks"));
    QPalette pal = w->palette();
    if (!picture.isNull())
        pal.setBrush(QPalette::Window, QBrush(picture.scaled(w->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    else
        pal.setColor(QPalette::Window, QColor(0x2b, 0x3a, 0x4f));
    w->setPalette(pal);
    // Without auto-fill, the Window brush set above is never painted behind the children.
    w->setAutoFillBackground(true);
}

}  // namespace

// Tri-state is needed so that setCheckState can show PartiallyChecked at all.
HackBox::HackBox(QWidget* parent) : QCheckBox(parent) { setTristate(true); }

// A click only moves between Checked and Unchecked, so a user can never reach Mixed; from Mixed a
// click goes to Checked, then Unchecked, then Checked.
void HackBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Qt::Window keeps it a separate top-level window even when it has a parent; WA_DeleteOnClose
// makes close() free it.
Patch::Patch(PatchHost host, QWidget* parent) : QWidget(parent, Qt::Window), host_(std::move(host)) {
    setObjectName("patch");
    setWindowTitle("Info");
    // setWindowFlags replaces the whole flag set, including the Qt::Window given to the QWidget
    // constructor.
    setWindowFlags(corvane::documentWindowFlags());
    setFixedSize(300, 280);
    setAttribute(Qt::WA_DeleteOnClose);
    paintBackground(this);

    info_ = new QLabel("Insert Hacks in DSDT.", this);
    info_->setObjectName("info");
    info_->setGeometry(74, 14, 152, 16);
    info_->setAlignment(Qt::AlignCenter);
    QFont bold = info_->font();
    bold.setBold(true);
    info_->setFont(bold);
    info_->setPalette(whiteText(info_->palette()));

    // Each box must exist before the label loop further down reads boxes_; every label sits 21
    // pixels to the right of its box.
    makeBox(Hack::Irq, 23, 50);
    label("Label3", 44, 50, 117, "IRQ´s reallocation",
          "This Hack will reallocate some irq´s to their proper device, for example, will move RTC and TMR irq´s to "
          "HPET and erase IPIC/PIC irq.");
    makeBox(Hack::Gigabyte, 164, 50);
    label("Label1", 185, 50, 93, "Gigabyte hpet",
          "Some gigabytes board´s HPET will panic with appleintelcpupowermanagement, this fix will solve the problem.");
    makeBox(Hack::Cmos, 23, 75);
    label("Label2", 44, 75, 93, "Cmos reset fix",
          "This hack will fix the cmos reset problem that appeared with snowleopard changing the Length on RTC device "
          "to 0x02");
    makeBox(Hack::UsbEhci, 164, 76);
    label("Label4", 185, 76, 93, "Usb EHCI fix",
          "(Requires DTGP method).\nIf you have trouble with your USB, you may try this.\n\nP35,P45 and p55 chipsets "
          "from intel requieres this patch.\n");
    makeBox(Hack::Dtgp, 23, 101);
    label("Label8", 44, 101, 93, "DTGP method", "This is needed for some hacks that inject information on the DSDT.");
    makeBox(Hack::UsbUhci, 164, 101);
    label("Label11", 185, 101, 93, "Usb UHCI fix",
          "(Requires DTGP method).\nIf you have troubles with your USB, you may try this hack.\n\nP35 and P55 chipsets "
          "from Intel requieres this patch");
    makeBox(Hack::IdeKp, 23, 127);
    label("Label6", 44, 127, 93, "IDE kp fix",
          "If you have a IDE hard disk and Snowleopard panics at boot cause it, this is your hack.\n");
    makeBox(Hack::Speed, 164, 127);
    label("Label5", 185, 127, 93, "Speedstep fix",
          "(Requires DTGP method).\nThis hack will add support to use the appleintelcpupowermanagement driver, it will "
          "not add any SSDT code, just inject the proper device information on SBRG,LPCB and SBUS devices.");

    // The frame goes first so that the buttons lie on top of it.
    group_ = new QGroupBox(this);
    group_->setObjectName("GroupBox1");
    group_->setGeometry(13, 186, 276, 54);
    group_->lower();

    add_ = new QPushButton("Hack it!", this);
    add_->setObjectName("add");
    add_->setGeometry(33, 203, 60, 22);
    compile_ = new QPushButton("Compile", this);
    compile_->setObjectName("compile");
    compile_->setGeometry(105, 203, 90, 22);
    close_ = new QPushButton("Close", this);
    close_->setObjectName("close");
    close_->setGeometry(207, 203, 60, 22);

    pb1_ = new QProgressBar(this);
    pb1_->setObjectName("pb1");
    pb1_->setGeometry(11, 250, 278, 21);
    pb1_->setRange(0, 100);
    pb1_->setValue(0);

    // Each label names the box to its left: a click on it ticks or clears the box.
    const std::pair<const char*, Hack> named[] = {
        {"Label3", Hack::Irq},      {"Label1", Hack::Gigabyte}, {"Label2", Hack::Cmos},  {"Label4", Hack::UsbEhci},
        {"Label8", Hack::Dtgp},     {"Label11", Hack::UsbUhci}, {"Label6", Hack::IdeKp}, {"Label5", Hack::Speed},
    };
    // Each name must match an object name given to label() above, or findChild finds no label.
    for (const auto& [name, h] : named) {
        auto* l = findChild<QLabel*>(QLatin1String(name));
        l->setBuddy(boxes_[index(h)]);
        l->installEventFilter(this);
    }

    QWidget* order[] = {add_,
                        close_,
                        compile_,
                        boxes_[index(Hack::Irq)],
                        boxes_[index(Hack::Cmos)],
                        boxes_[index(Hack::Gigabyte)],
                        boxes_[index(Hack::UsbEhci)],
                        boxes_[index(Hack::Speed)],
                        boxes_[index(Hack::IdeKp)],
                        boxes_[index(Hack::Dtgp)],
                        boxes_[index(Hack::UsbUhci)]};
    // Chains the widgets pairwise: the 11 entries need 10 calls, from "Hack it!" through to the
    // UHCI box.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    add_->setFocus();

    connect(add_, &QPushButton::clicked, this, &Patch::add_Action);
    connect(compile_, &QPushButton::clicked, this, &Patch::compile_Action);
    connect(close_, &QPushButton::clicked, this, &Patch::close_Action);
    corvane::markTakesTableDrops(this);
    corvane::centreOnScreen(this);
}

// Only labels that have a buddy are handled, and only on a left-button release inside the label's
// own rect. A press dragged off the label therefore passes on without a click.
bool Patch::eventFilter(QObject* watched, QEvent* e) {
    auto* l = qobject_cast<QLabel*>(watched);
    if (l && l->buddy() && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && l->rect().contains(m->position().toPoint())) {
            // click() goes through HackBox::nextCheckState, so a label click toggles exactly as a
            // box click does, and the event is consumed.
            if (auto* box = qobject_cast<QAbstractButton*>(l->buddy())) box->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

Patch::~Patch() = default;

// Height is fixed at 20; the text is read as UTF-8 because it holds non-ASCII accents, and helpTag
// becomes the tooltip.
QLabel* Patch::label(const char* name, int left, int top, int width, const char* text, const char* helpTag) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    l->setGeometry(left, top, width, 20);
    l->setPalette(whiteText(l->palette()));
    l->setToolTip(QString::fromUtf8(helpTag));
    return l;
}

HackBox* Patch::makeBox(Hack h, int left, int top) {
    auto* b = new HackBox(this);
    // boxName's view carries no terminator, so its data and size are both passed.
    b->setObjectName(QString::fromUtf8(corvane::hacks::boxName(h).data(), corvane::hacks::boxName(h).size()));
    b->setGeometry(left, top, 18, 20);
    // Storing the box here is what lets box(), state() and setState() find it.
    boxes_[index(h)] = b;
    return b;
}

QCheckBox* Patch::box(Hack h) const { return boxes_[index(h)]; }

void Patch::message(const std::string& text) {
    QMessageBox::information(this, QStringLiteral("Corvane"),
                             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

BoxState Patch::state(Hack h) const {
    // Unchecked breaks out of the switch and falls through to the final return.
    switch (boxes_[index(h)]->checkState()) {
        case Qt::Checked: return BoxState::Checked;
        case Qt::PartiallyChecked: return BoxState::Mixed;
        case Qt::Unchecked: break;
    }
    return BoxState::Unchecked;
}

void Patch::setState(Hack h, BoxState s) {
    // Only this path, used by the hack pass, can set PartiallyChecked, since user clicks never
    // produce it.
    Qt::CheckState q = s == BoxState::Checked ? Qt::Checked : s == BoxState::Mixed ? Qt::PartiallyChecked : Qt::Unchecked;
    boxes_[index(h)]->setCheckState(q);
}

// For example, a total of 130 shows as 100, and -5 shows as 0.
void Patch::progress(std::int32_t value) {
    // The running total may exceed the bar's maximum of 100.
    pb1_->setValue(std::clamp<std::int32_t>(value, 0, 100));
}

bool Patch::refuseWhileBusy() {
    // A host with no busy function counts as never busy.
    if (!(host_.busy && host_.busy())) return false;
    QMessageBox::information(this, QStringLiteral("Corvane"),
                             QStringLiteral("A repair is still running; try again when it has finished."));
    return true;
}

// The window passes itself as the view the pass reads and updates.
void Patch::add_Action() {
    if (refuseWhileBusy()) return;
    host_.addhack(*this);
}

// When writing the working text throws, the warning names the source file and the system's
// message, and the compiler never runs on the old file.
void Patch::compile_Action() {
    if (refuseWhileBusy()) return;
    try {
        corvane::writeWorkingText(corvane::Folders::fromExecutable(), host_.workingText());
    } catch (const std::exception& e) {
        QMessageBox::warning(this, QStringLiteral("Corvane"),
                             QString("%1 could not be written, so nothing was compiled.\n\n%2")
                                 .arg(QString::fromLatin1(corvane::WorkingFiles::kSource),
                                      QString::fromLocal8Bit(e.what())));
        return;
    }
    host_.compilehack();
}

// Because of WA_DeleteOnClose, closing also deletes the window.
void Patch::close_Action() { close(); }
