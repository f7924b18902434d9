// The hack window opened on the real main window: the pass works on the main
// window's text and kept state, and "Compile" runs its Compilehack.
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "core/folders.h"
#include "app/window1.h"
#include "hacks/patch.h"

using corvane::hacks::Hack;

namespace {

// The clock device's resource template holds the only IRQNoFlags block, and the HPET's template
// has no IRQ at all, so the IRQ pass has exactly one interrupt to take and an IRQ-less HPET
// template to insert into.
const char* kTable = R"~(DefinitionBlock ("./dsdt.aml", "DSDT", 1, "CORVNE", "HACKS", 0x00000001)
{
    Device (RTC)
    {
        Name (_HID, EisaId ("PNP0B00"))
        Name (_CRS, ResourceTemplate ()
        {
            IO (Decode16,
                0x0070,             // Range Minimum
                0x0070,             // Range Maximum
                0x00,               // Alignment
                0x08,               // Length
                )
            IRQNoFlags ()
                {8}
        })
    }

    Device (HPET)
    {
        Name (_HID, EisaId ("PNP0103"))
        Name (_CRS, ResourceTemplate ()
        {
            Memory32Fixed (ReadOnly,
                0xFED00000,         // Address Base
                0x00000400,         // Address Length
                )
        })
    }
}
)~";

}  // namespace

class TestPatchMain : public QObject {
    Q_OBJECT

private slots:
    // Each test writes its files, such as dsdt.aml, into the temporary folder instead of the real
    // working folder; cleanup removes the override so later code sees the normal location again.
    void init() { corvane::Folders::setWorkingOverride(std::filesystem::path(dir_.path().toStdString())); }
    void cleanup() { corvane::Folders::setWorkingOverride(std::nullopt); }

    void passKeepsItsStateInTheMainWindow() {
        Window1 main;
        main.dsdtcode = kTable;
        // The kept total starts at 40 so the pass's addition can be seen: after one IRQ pass it
        // reads 60.
        main.pbvalue = 40;
        // irq1 is preset to check that the pass inserts it unchanged, next to the clock's IRQ that
        // it takes into irq2.
        main.irq1 = "IRQNoFlags (){3}";

        QStringList messages;
        QTimer closer;
        // Polling every 5 ms lets the modal message boxes raised during the click be read and
        // accepted instead of blocking the test.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->accept();
            }
        });
        closer.start(5);

        main.openHacks();
        QPointer<Patch> w = main.findChild<Patch*>();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        // A second open must reuse the window already shown rather than create another child.
        main.openHacks();
        QCOMPARE(main.findChildren<Patch*>().size(), 1);

        w->box(Hack::Irq)->setCheckState(Qt::Checked);
        QTest::mouseClick(w->findChild<QPushButton*>("add"), Qt::LeftButton);
        // No timer and no controller: two messages; the clock's IRQ is taken.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(main.pbvalue, 60);
        QCOMPARE(main.irq2, QString("IRQNoFlags ()\n                {8}"));
        QCOMPARE(main.irq1, QString("IRQNoFlags (){3}"));
        // Both IRQ lines land at the head of the HPET's resource template, irq1 first, then the
        // clock's IRQ block, with the Memory32Fixed entry following them.
        QVERIFY(main.dsdtcode.find("{\n            \nIRQNoFlags (){3}\nIRQNoFlags ()\n                {8}\nMemory32Fixed (") !=
                std::string::npos);
        // Partly checked marks a hack the pass applied, as opposed to the plain tick the user set.
        QCOMPARE(w->box(Hack::Irq)->checkState(), Qt::PartiallyChecked);
        // The window's bar shows 100 for the finished run while the kept total only moved from 40
        // to 60.
        QCOMPARE(w->findChild<QProgressBar*>("pb1")->value(), 100);

        // Closing discards the boxes; the main window keeps the total.
        w->close();
        // The window is destroyed through a deferred delete, so those events must be processed
        // before the QPointer can read null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        main.openHacks();
        w = main.findChild<Patch*>();
        QVERIFY(w);
        QCOMPARE(w->box(Hack::Irq)->checkState(), Qt::Unchecked);
        QCOMPARE(main.pbvalue, 60);
    }

    void compileRunsCompilehackOnTheWrittenText() {
        Window1 main;
        main.iaslbin = "iasl64";
        main.dsdtcode = kTable;
        main.openHacks();
        Patch* w = main.findChild<Patch*>();
        QVERIFY(w);
        QTest::mouseClick(w->findChild<QPushButton*>("compile"), Qt::LeftButton);
        // The compile runs off the user interface's thread.
        QTRY_VERIFY_WITH_TIMEOUT(!main.isRunning(), 60000);
        // The compiled table appears in the temporary working folder, as set up by init.
        QVERIFY(QFileInfo::exists(dir_.filePath("dsdt.aml")));
        QVERIFY(main.compilationWindow());
        // Compiling must leave the main window's text as it was.
        QCOMPARE(main.dsdtcode, std::string(kTable));
        QVERIFY(w->isVisible());
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestPatchMain)
#include "tst_hackwindow.moc"
