// The hack pass `addhack`: optional changes to the repaired source (IRQ
// reallocation, RTC length, Gigabyte HPET, the DTGP method, USB/LPC/SMBus
// device properties, the IDE fix), run in a fixed order on the working text.
//
// What the hack window shows is reached through `HackView`: modal messages,
// the eight tri-state check boxes and the progress bar. The running progress
// total and the removed IRQ descriptors belong to the main window and outlive
// every run; the pass takes them by reference in `HackState`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::hacks {

// The hacks, in the order the pass runs them.
enum class Hack {
    Irq,        // irqbox: timer, RTC and PIC IRQs removed, HPET given IRQ 0 and 8
    Cmos,       // cmosbox: RTC length set to 0x02
    Gigabyte,   // gigabytebox: HPET _STA and _CRS made unconditional
    Dtgp,       // dtgpbox: DTGP method at the top of the definition block
    UsbEhci,    // usbehcibox: EHCI properties
    Speed,      // speedbox: LPC and SMBus device ids
    IdeKp,      // idekpbox: IDE timing at initialisation and wake, controller named PATA
    UsbUhci,    // usbuhcibox: UHCI device ids
};

inline constexpr std::array<Hack, 8> kPassOrder = {Hack::Irq,     Hack::Cmos,  Hack::Gigabyte, Hack::Dtgp,
                                                   Hack::UsbEhci, Hack::Speed, Hack::IdeKp,    Hack::UsbUhci};

// The check box of a hack, e.g. "irqbox".
std::string_view boxName(Hack h);

// Tri-state check box. Before a run, Checked means "run this hack"; after it,
// Mixed means the hack ran, Unchecked that it was found present or not needed,
// Checked that it found nothing it could change.
enum class BoxState { Unchecked, Checked, Mixed };

std::string_view stateName(BoxState s);

// State kept by the main window for its lifetime.
struct HackState {
    std::int32_t pbvalue = 0;  // running progress total, never reset
    std::string irq1;          // IRQ descriptor taken from the system timer
    std::string irq2;          // ... from the real-time clock
    std::string irq3;          // ... from the interrupt controller (kept, never inserted)
};

// What the pass shows and reads.
class HackView {
public:
    virtual ~HackView() = default;
    // A modal message with one OK button; returns when it was dismissed.
    virtual void message(const std::string& text) = 0;
    virtual BoxState state(Hack h) const = 0;
    virtual void setState(Hack h, BoxState s) = 0;
    // The progress bar's value (maximum 100; the total may exceed it).
    virtual void progress(std::int32_t value) = 0;
};

// Runs every hack whose box is Checked, in pass order, on `dsdtcode`.
void addhack(std::string& dsdtcode, HackState& state, HackView& view);

}  // namespace corvane::hacks
