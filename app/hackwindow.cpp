// The hack window opened from the success window, on the main window's state:
// the main window's side of the seam in hacks/patchhost.h.
#include <QPointer>

#include "app/window1.h"
#include "hacks/patch.h"

namespace {

// The main window keeps the progress total and the IRQ strings as its own
// properties; a run of the pass works on a copy and stores it back.
void addhackOn(Window1& w, corvane::hacks::HackView& view) {
    corvane::hacks::HackState st;
    st.pbvalue = w.pbvalue;
    st.irq1 = w.irq1.toLatin1().toStdString();
    st.irq2 = w.irq2.toLatin1().toStdString();
    st.irq3 = w.irq3.toLatin1().toStdString();
    corvane::hacks::addhack(w.dsdtcode, st, view);
    w.pbvalue = st.pbvalue;
    w.irq1 = QString::fromLatin1(st.irq1.data(), static_cast<qsizetype>(st.irq1.size()));
    w.irq2 = QString::fromLatin1(st.irq2.data(), static_cast<qsizetype>(st.irq2.size()));
    w.irq3 = QString::fromLatin1(st.irq3.data(), static_cast<qsizetype>(st.irq3.size()));
}

}  // namespace

// Shows the hack window (created when first shown, reused while open).
void Window1::openHacks() {
    static QPointer<Patch> window;
    if (!window) {
        PatchHost host;
        host.addhack = [this](corvane::hacks::HackView& view) { addhackOn(*this, view); };
        host.workingText = [this]() -> const std::string& { return dsdtcode; };
        host.busy = [this] { return isRunning(); };
        host.compilehack = [this] { Compilehack(); };
        window = new Patch(std::move(host), this);
    }
    window->show();
    window->raise();
    window->activateWindow();
}
