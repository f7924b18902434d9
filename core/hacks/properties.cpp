// Device-property injections: a _DSM with a device id (and for USB 2.0
// controllers their power budget and type) behind a PCI device's address
// declaration. Every injected method hands its package to DTGP.
//
// A "literal" row replaces the address declaration by the same declaration
// followed directly by the method; an "appended" row keeps the matched text
// and puts the method on the next line.
#include "core/hacks/hacktexts.h"
#include "core/hacks/steps.h"

namespace corvane::hacks {
namespace {

using repair::Form;
using repair::Rule;

#define APPEND_DEVICE_ID(b) "group 1 + line break + `" CORVANE_DEVICE_ID_METHOD(b) "`"

// USB EHCI.
constexpr Rule kEhci1D{"EHCI at 0x001D0007", Form::Guarded, "`Name (_ADR, 0x001D0007)`",
                       "`Name (_ADR, 0x001D0007)" CORVANE_EHCI_METHOD "`"};
// A UH.. device at the second EHCI address gets a device id only.
constexpr Rule kEhci1AOnUh{"EHCI at 0x001A0007 in a UH device", Form::Guarded,
                           "⟨1: `Device (UH` «[0-9 A-Z]{2}» `)` · `{` · `Name (_ADR, 0x001A0007)` ⟩",
                           APPEND_DEVICE_ID("0x41")};
constexpr Rule kEhci1A{"EHCI at 0x001A0007", Form::Guarded, "`Name (_ADR, 0x001A0007)`",
                       "`Name (_ADR, 0x001A0007)" CORVANE_EHCI_METHOD "`"};

// LPC bridge and SMBus controller.
constexpr Rule kLpc{"LPC device id", Form::Guarded, "`Name (_ADR, 0x001F0000)`", "`" CORVANE_LPC_TEXT "`"};
constexpr Rule kSmbus{"SMBus device id", Form::Guarded, "`Name (_ADR, 0x001F0003)`", "`" CORVANE_SMBUS_TEXT "`"};

// USB UHCI. An EH.. device at the first UHCI address is an EHCI controller.
constexpr Rule kUhciOnEh{"EHCI at 0x001D0000 in an EH device", Form::Guarded,
                         "⟨1: `Device (EH` «[0-9 A-Z]{2}» `)` · `{` · `Name (_ADR, 0x001D0000)` ⟩",
                         "group 1 + line break + `" CORVANE_EHCI_METHOD "`"};
constexpr Rule kUhci1D0{"UHCI at 0x001D0000", Form::Guarded, "⟨1: `Name (_ADR, 0x001D0000)` ⟩",
                        APPEND_DEVICE_ID("0x34")};
constexpr Rule kUhciRest[] = {
    {"UHCI at 0x001D0001", Form::Guarded, "⟨1: `Name (_ADR, 0x001D0001)` ⟩", APPEND_DEVICE_ID("0x35")},
    {"UHCI at 0x001D0002", Form::Guarded, "⟨1: `Name (_ADR, 0x001D0002)` ⟩", APPEND_DEVICE_ID("0x36")},
    {"UHCI at 0x001D0003", Form::Guarded, "⟨1: `Name (_ADR, 0x001D0003)` ⟩", APPEND_DEVICE_ID("0x37")},
    {"UHCI at 0x001D0004", Form::Guarded, "⟨1: `Name (_ADR, 0x001D0004)` ⟩", APPEND_DEVICE_ID("0x38")},
    {"UHCI at 0x001D0005", Form::Guarded, "⟨1: `Name (_ADR, 0x001D0005)` ⟩", APPEND_DEVICE_ID("0x39")},
    {"UHCI at 0x001D0006", Form::Guarded, "⟨1: `Name (_ADR, 0x001D0006)` ⟩", APPEND_DEVICE_ID("0x40")},
    {"UHCI at 0x001A0000", Form::Guarded, "⟨1: `Name (_ADR, 0x001A0000)` ⟩", APPEND_DEVICE_ID("0x41")},
    {"UHCI at 0x001A0001", Form::Guarded, "⟨1: `Name (_ADR, 0x001A0001)` ⟩", APPEND_DEVICE_ID("0x42")},
    {"UHCI at 0x001A0002", Form::Guarded, "⟨1: `Name (_ADR, 0x001A0002)` ⟩", APPEND_DEVICE_ID("0x43")},
    {"UHCI at 0x001A0003", Form::Guarded, "⟨1: `Name (_ADR, 0x001A0003)` ⟩", APPEND_DEVICE_ID("0x44")},
};

#undef APPEND_DEVICE_ID

}  // namespace

void usbEhci(HackRun& run) {
    if (run.present(Hack::UsbEhci, "AAPL,current-in-sleep", "USB EHCI patch already added.")) return;
    run.rule(kEhci1D);
    if (!run.rule(kEhci1AOnUh)) run.rule(kEhci1A);
    run.finish(Hack::UsbEhci);
}

void speedstep(HackRun& run) {
    // The LPC bytes followed by a blank, or a blank followed by the SMBus bytes.
    if (run.present(Hack::Speed, "0x18, 0x3A, 0x00, 0x00 | 0x30, 0x3A, 0x00, 0x00",
                    "SBUS, SBRG or LPCB hack already added."))
        return;
    run.rule(kLpc);
    run.rule(kSmbus);
    run.finish(Hack::Speed);
}

void usbUhci(HackRun& run) {
    if (run.present(Hack::UsbUhci, "0x34, 0x3A, 0x00, 0x00", "UHCI usb patch already added.")) return;
    if (!run.rule(kUhciOnEh)) run.rule(kUhci1D0);
    for (const Rule& row : kUhciRest) run.rule(row);
    run.finish(Hack::UsbUhci);
}

}  // namespace corvane::hacks
