// The hack window opened from the success window, on the main window's state:
// the main window's side of the seam in hacks/patchhost.h.
#include <QPointer>

#include "app/window1.h"
#include "hacks/patch.h"

namespace {

// The main window keeps the progress total and the IRQ strings as its own
// properties; a run of the pass works on a copy and stores it back.
class Window1Host : public PatchHost {
public:
    explicit Window1Host(Window1& w) : w_(w) {}

    void addhack(corvane::hacks::HackView& view) override {
        corvane::hacks::HackState st;
        st.pbvalue = w_.pbvalue;
        st.irq1 = w_.irq1.toLatin1().toStdString();
        st.irq2 = w_.irq2.toLatin1().toStdString();
        st.irq3 = w_.irq3.toLatin1().toStdString();
        corvane::hacks::addhack(w_.dsdtcode, st, view);
        w_.pbvalue = st.pbvalue;
        w_.irq1 = QString::fromLatin1(st.irq1.data(), static_cast<qsizetype>(st.irq1.size()));
        w_.irq2 = QString::fromLatin1(st.irq2.data(), static_cast<qsizetype>(st.irq2.size()));
        w_.irq3 = QString::fromLatin1(st.irq3.data(), static_cast<qsizetype>(st.irq3.size()));
    }
    const std::string& workingText() const override { return w_.dsdtcode; }
    bool busy() const override { return w_.isRunning(); }
    void compilehack() override { w_.Compilehack(); }

private:
    Window1& w_;
};

}  // namespace

// Shows the hack window (created when first shown, reused while open).
void Window1::openHacks() {
    static QPointer<Patch> window;
    if (!window) window = new Patch(std::make_unique<Window1Host>(*this), this);
    window->show();
    window->raise();
    window->activateWindow();
}
