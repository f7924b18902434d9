// The hack window against a fake main window: controls, boxes, "Hack it!",
// "Compile" and "Close".
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "core/folders.h"
#include "core/workfiles.h"
#include "hacks/patch.h"
#include "widgets/backdrop.h"

using corvane::hacks::BoxState;
using corvane::hacks::Hack;

namespace {

// The main window's part: working text, kept hack state, compile calls.
struct MainState {
    // Working text that addhack edits in place and that the hack window writes out before
    // compiling.
    std::string text;
    // Kept hack state, including pbvalue; it outlives any Patch built on this MainState.
    corvane::hacks::HackState st;
    int compiles = 0;
    // What dsdt.dsl held when compilehack ran, to show what the window wrote.
    std::string textAtCompile;
    // Answer given to the window's busy query; when true, both buttons must refuse to act.
    bool busy = false;
};

// Each callback captures m by reference, so m must outlive every Patch built from this host;
// addhack runs the real pass on m.text and m.st, and compilehack only counts the call and reads
// back the file the window wrote.
PatchHost fakeHost(MainState& m) {
    PatchHost h;
    h.addhack = [&m](corvane::hacks::HackView& view) { corvane::hacks::addhack(m.text, m.st, view); };
    h.workingText = [&m]() -> const std::string& { return m.text; };
    h.busy = [&m] { return m.busy; };
    h.compilehack = [&m] {
        ++m.compiles;
        m.textAtCompile = corvane::readFile(corvane::Folders::fromExecutable().work("dsdt.dsl"));
    };
    return h;
}

// Dismisses every modal message box as it appears and keeps its text.
class MessageCloser : public QObject {
public:
    QStringList texts;
    MessageCloser() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

// CRLF line endings let the compile test check that the written file uses plain LF; LPCB and SBUS
// give the speedstep hack its targets, and there is no clock device, so the CMOS hack finds
// nothing to change.
const char* kTable =
    "DefinitionBlock (\"./dsdt.aml\", \"DSDT\", 1, \"CORVNE\", \"HACKS\", 0x00000001)\r\n{\r\n"
    "    Device (LPCB)\r\n    {\r\n        Name (_ADR, 0x001F0000)\r\n    }\r\n"
    "    Device (SBUS)\r\n    {\r\n        Name (_ADR, 0x001F0003)\r\n    }\r\n}\r\n";

}  // namespace

class TestPatch : public QObject {
    Q_OBJECT

private slots:
    void init() { corvane::Folders::setWorkingOverride(std::filesystem::path(dir_.path().toStdString())); }
    void cleanup() { corvane::Folders::setWorkingOverride(std::nullopt); }

    void layoutAndTexts() {
        MainState m;
        Patch w(fakeHost(m));
        QCOMPARE(w.objectName(), QString("patch"));
        QCOMPARE(w.windowTitle(), QString("Info"));
        // Equal minimum and maximum sizes fix the window at 300 by 280, matching the missing
        // maximize button.
        QCOMPARE(w.minimumSize(), QSize(300, 280));
        QCOMPARE(w.maximumSize(), QSize(300, 280));
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

        struct Control {
            const char* name;
            QRect geometry;
            const char* text;
        } controls[] = {
            {"info", {74, 14, 152, 16}, "Insert Hacks in DSDT."},
            {"irqbox", {23, 50, 18, 20}, ""},
            {"Label3", {44, 50, 117, 20}, "IRQ´s reallocation"},
            {"gigabytebox", {164, 50, 18, 20}, ""},
            {"Label1", {185, 50, 93, 20}, "Gigabyte hpet"},
            {"cmosbox", {23, 75, 18, 20}, ""},
            {"Label2", {44, 75, 93, 20}, "Cmos reset fix"},
            {"usbehcibox", {164, 76, 18, 20}, ""},
            {"Label4", {185, 76, 93, 20}, "Usb EHCI fix"},
            {"dtgpbox", {23, 101, 18, 20}, ""},
            {"Label8", {44, 101, 93, 20}, "DTGP method"},
            {"usbuhcibox", {164, 101, 18, 20}, ""},
            {"Label11", {185, 101, 93, 20}, "Usb UHCI fix"},
            {"idekpbox", {23, 127, 18, 20}, ""},
            {"Label6", {44, 127, 93, 20}, "IDE kp fix"},
            {"speedbox", {164, 127, 18, 20}, ""},
            {"Label5", {185, 127, 93, 20}, "Speedstep fix"},
            {"GroupBox1", {13, 186, 276, 54}, ""},
            {"add", {33, 203, 60, 22}, "Hack it!"},
            {"compile", {105, 203, 90, 22}, "Compile"},
            {"close", {207, 203, 60, 22}, "Close"},
            {"pb1", {11, 250, 278, 21}, ""},
        };
        // Checks each control by object name: exact geometry, text for labels and buttons (check
        // boxes carry no text, their labels hold it), and white text on every label, which sits on
        // the background picture.
        for (const auto& c : controls) {
            auto* widget = w.findChild<QWidget*>(c.name);
            QVERIFY2(widget, c.name);
            QCOMPARE(widget->geometry(), c.geometry);
            QString text;
            if (auto* l = qobject_cast<QLabel*>(widget)) text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(widget)) text = b->text();
            QCOMPARE(text, QString::fromUtf8(c.text));
            if (auto* l = qobject_cast<QLabel*>(widget))
                QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
        }
        QVERIFY(!w.palette().brush(QPalette::Window).texture().isNull());  // the background picture
        auto* info = w.findChild<QLabel*>("info");
        QVERIFY(info->font().bold());
        QVERIFY(info->alignment() & Qt::AlignHCenter);

        struct Tag {
            const char* label;
            const char* text;
        } tags[] = {
            {"Label4", "(Requires DTGP method).\nIf you have trouble with your USB, you may try this.\n\n"
                       "P35,P45 and p55 chipsets from intel requieres this patch.\n"},
            {"Label11", "(Requires DTGP method).\nIf you have troubles with your USB, you may try this hack.\n\n"
                        "P35 and P55 chipsets from Intel requieres this patch"},
            {"Label6", "If you have a IDE hard disk and Snowleopard panics at boot cause it, this is your hack.\n"},
            {"Label5", "(Requires DTGP method).\nThis hack will add support to use the appleintelcpupowermanagement "
                       "driver, it will not add any SSDT code, just inject the proper device information on "
                       "SBRG,LPCB and SBUS devices."},
            {"Label3", "This Hack will reallocate some irq´s to their proper device, for example, will move RTC and "
                       "TMR irq´s to HPET and erase IPIC/PIC irq."},
        };
        // Five labels have their tooltip text fixed exactly; the other three are only required to
        // have one.
        for (const auto& t : tags) QCOMPARE(w.findChild<QLabel*>(t.label)->toolTip(), QString::fromUtf8(t.text));
        for (const char* l : {"Label1", "Label2", "Label8"}) QVERIFY(!w.findChild<QLabel*>(l)->toolTip().isEmpty());

        auto* pb1 = w.findChild<QProgressBar*>("pb1");
        QCOMPARE(pb1->maximum(), 100);
        QCOMPARE(pb1->value(), 0);
    }

    // In the second row the twelve four-letter words with their spaces make 59 characters; adding
    // the thirteenth would make 64, too long for one line, so it moves to a new line; in the last
    // row the 70-character word cannot fit on any line, so it gets a line of its own unbroken, and
    // its neighbours are split off around it.
    void toolTipsWrapBetweenWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short line as it is") << "DTGP method." << "DTGP method.";
        QTest::newRow("long line broken between words")
            << "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm"
            << "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll\nmmmm";
        QTest::newRow("own line breaks and blank lines kept") << "(Requires DTGP method).\n\nP35\n"
                                                              << "(Requires DTGP method).\n\nP35\n";
        QTest::newRow("a word longer than a line stays whole")
            << "x " + QString(70, 'y') + " z" << "x\n" + QString(70, 'y') + "\nz";
    }
    void toolTipsWrapBetweenWords() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(corvane::wrappedToolTip(text), shown);
    }

    void focusOrder() {
        MainState m;
        Patch w(fakeHost(m));
        QStringList chain;
        // The walk starts at the first button and stops when the chain returns to it; the limit of
        // 20 ends the loop if it never does.
        QWidget* first = w.findChild<QWidget*>("add");
        QWidget* cur = first;
        do {
            // Only widgets that accept Tab focus are counted, so the labels and group box are
            // skipped.
            if (cur->focusPolicy() & Qt::TabFocus) chain << cur->objectName();
            cur = cur->nextInFocusChain();
        } while (cur != first && chain.size() < 20);
        // Tab order runs through the three buttons first, then the boxes in an order that differs
        // from their layout order.
        QCOMPARE(chain, (QStringList{"add", "close", "compile", "irqbox", "cmosbox", "gigabytebox", "usbehcibox",
                                     "speedbox", "idekpbox", "dtgpbox", "usbuhcibox"}));
    }

    void boxesAreTriStateAndUserTicksThem() {
        MainState m;
        Patch w(fakeHost(m));
        for (Hack h : corvane::hacks::kPassOrder) {
            QVERIFY(w.box(h)->isTristate());
            QCOMPARE(w.box(h)->checkState(), Qt::Unchecked);
        }
        QCheckBox* irq = w.box(Hack::Irq);
        // User clicks toggle only between checked and unchecked, even though the box is tri-state.
        irq->click();
        QCOMPARE(irq->checkState(), Qt::Checked);
        irq->click();
        QCOMPARE(irq->checkState(), Qt::Unchecked);
        // The mixed state is set by the code, not by the user, and reads back as partly checked.
        w.setState(Hack::Irq, BoxState::Mixed);
        QCOMPARE(irq->checkState(), Qt::PartiallyChecked);
        QCOMPARE(w.state(Hack::Irq), BoxState::Mixed);
        // A click from the partly checked state goes straight to checked.
        irq->click();
        QCOMPARE(irq->checkState(), Qt::Checked);

        // A click on a box's label ticks or clears that box.
        QTest::mouseClick(w.findChild<QLabel*>("Label5"), Qt::LeftButton);
        QCOMPARE(w.box(Hack::Speed)->checkState(), Qt::Checked);
        QTest::mouseClick(w.findChild<QLabel*>("Label5"), Qt::LeftButton);
        QCOMPARE(w.box(Hack::Speed)->checkState(), Qt::Unchecked);

        // Values above the bar's maximum of 100 are clamped to 100 rather than rejected.
        w.progress(250);
        QCOMPARE(w.findChild<QProgressBar*>("pb1")->value(), 100);
    }

    void hackItRunsThePassTwiceAndReopenKeepsProgress() {
        MainState m;
        m.text = kTable;
        MessageCloser closer;
        {
            // Created on the heap because closing the window deletes it; the QPointer tracks that
            // deletion.
            auto* w = new Patch(fakeHost(m));
            QPointer<Patch> guard(w);
            w->show();
            w->box(Hack::Speed)->setCheckState(Qt::Checked);
            w->box(Hack::Cmos)->setCheckState(Qt::Checked);
            QTest::mouseClick(w->findChild<QPushButton*>("add"), Qt::LeftButton);
            QCOMPARE(w->box(Hack::Speed)->checkState(), Qt::PartiallyChecked);
            QCOMPARE(w->box(Hack::Cmos)->checkState(), Qt::Checked);  // no clock: nothing to change
            // The bar shows 100 for this run while the kept total reaches only 10.
            QCOMPARE(w->findChild<QProgressBar*>("pb1")->value(), 100);
            QCOMPARE(m.st.pbvalue, 10);
            // The first pass raises no messages: speedstep applied cleanly and the CMOS hack had
            // nothing to report.
            QVERIFY(closer.texts.isEmpty());

            // The pass already applied once; a second try must leave the text byte for byte as it
            // is.
            const std::string once = m.text;
            w->box(Hack::Speed)->setCheckState(Qt::Checked);
            QTest::mouseClick(w->findChild<QPushButton*>("add"), Qt::LeftButton);
            QCOMPARE(m.text, once);
            QCOMPARE(closer.texts, QStringList{"SBUS, SBRG or LPCB hack already added."});
            // A refused hack clears its box instead of marking it partly checked.
            QCOMPARE(w->box(Hack::Speed)->checkState(), Qt::Unchecked);

            QTest::mouseClick(w->findChild<QPushButton*>("close"), Qt::LeftButton);
            // The Close button deletes the window through a deferred delete, so those events are
            // flushed before checking the guard.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(guard.isNull());
        }
        // A new window from the same host starts with cleared boxes and an empty bar even though
        // the kept total is still 10.
        Patch again(fakeHost(m));
        for (Hack h : corvane::hacks::kPassOrder) QCOMPARE(again.box(h)->checkState(), Qt::Unchecked);
        QCOMPARE(again.findChild<QProgressBar*>("pb1")->value(), 0);
        QCOMPARE(m.st.pbvalue, 10);
    }

    // Compiling writes the working text to dsdt.dsl with every CRLF turned into LF, then calls
    // compilehack, leaving the working text itself unchanged.
    void compileWritesLfTextThenCompiles() {
        MainState m;
        m.text = kTable;
        Patch w(fakeHost(m));
        QTest::mouseClick(w.findChild<QPushButton*>("compile"), Qt::LeftButton);
        QCOMPARE(m.compiles, 1);
        QCOMPARE(m.textAtCompile,
                 std::string("DefinitionBlock (\"./dsdt.aml\", \"DSDT\", 1, \"CORVNE\", \"HACKS\", 0x00000001)\n{\n"
                             "    Device (LPCB)\n    {\n        Name (_ADR, 0x001F0000)\n    }\n"
                             "    Device (SBUS)\n    {\n        Name (_ADR, 0x001F0003)\n    }\n}\n"));
        QCOMPARE(m.text, std::string(kTable));
    }

    void compileStopsWhenTheFileCannotBeWritten() {
        MainState m;
        m.text = kTable;
        // The working folder lies under a regular file, so dsdt.dsl cannot be created.
        QString blocker = dir_.filePath("blocker");
        corvane::writeFile(blocker.toStdString(), "x");
        corvane::Folders::setWorkingOverride(std::filesystem::path(blocker.toStdString()) / "files");
        MessageCloser closer;
        Patch w(fakeHost(m));
        w.show();
        QTest::mouseClick(w.findChild<QPushButton*>("compile"), Qt::LeftButton);
        // When the write fails, compilehack is never called and one message naming dsdt.dsl is
        // shown.
        QCOMPARE(m.compiles, 0);
        QCOMPARE(closer.texts.size(), 1);
        QVERIFY(closer.texts[0].contains("dsdt.dsl"));
    }

    void nothingRunsWhileTheMainWindowIsBusy() {
        MainState m;
        m.text = kTable;
        m.busy = true;
        // dir_ is shared by every test function, so a dsdt.dsl left by an earlier compile test is
        // removed first; otherwise the final check could not tell whether this test wrote it.
        QFile::remove(dir_.filePath("dsdt.dsl"));
        MessageCloser closer;
        Patch w(fakeHost(m));
        w.show();
        w.box(Hack::Speed)->setCheckState(Qt::Checked);
        QTest::mouseClick(w.findChild<QPushButton*>("add"), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton*>("compile"), Qt::LeftButton);
        QCOMPARE(m.text, std::string(kTable));
        QCOMPARE(m.compiles, 0);
        // Each refused click shows one message, and the ticked box keeps its tick because no pass
        // ran.
        QCOMPARE(closer.texts.size(), 2);
        QCOMPARE(w.box(Hack::Speed)->checkState(), Qt::Checked);
        QVERIFY(!QFileInfo::exists(dir_.filePath("dsdt.dsl")));
    }

private:
    // Created once with the test object and kept for every test function, so files written in one
    // test stay in the folder for the next.
    QTemporaryDir dir_;
};

QTEST_MAIN(TestPatch)
#include "tst_patch.moc"
