// IRQ reallocation and the RTC length fix: the legacy timer devices as the
// disassembler writes them (one descriptor field per line with its comment,
// IRQNoFlags () with its IRQ list on the next line).
#include <string>

#include "core/hacks/hacktexts.h"
#include "core/hacks/steps.h"

namespace corvane::hacks {
namespace {

// From a device's hardware id to the end of the first I/O descriptor that is
// directly followed by an IRQ descriptor with the given IRQ list (group 2),
// and the end of the resource template (group 3).
constexpr const char* kTimerIrq =
    R"~((Name \(\_HID, EisaId \("PNP0100"\)\)[0-9 A-Z \s \S]+?0x[0-9]{2},[\s]*?\/\/ Length[\s]*?\)[\s]*?)(IRQNoFlags \(\)[\s]*?\{0\})([\s]*?\}\)))~";
constexpr const char* kClockIrq =
    R"~((Name \(\_HID, EisaId \("PNP0B00"\)\)[0-9 A-Z \s \S]+?0x[0-9]{2},[\s]*?\/\/ Length[\s]*?\)[\s]*?)(IRQNoFlags \(\)[\s]*?\{8\})([\s]*?\}\)))~";
constexpr const char* kPicIrq =
    R"~((Name \(\_HID, EisaId \("PNP0000"\)\)[0-9 A-Z \s \S]+?0x[0-9]{2},[\s]*?\/\/ Length[\s]*?\)[\s]*?)(IRQNoFlags \(\)[\s]*?\{2\})([\s]*?\}\)))~";

// An HPET whose resource template already begins with two single-digit IRQs.
constexpr const char* kHpetServed =
    R"~((Name \(\_HID, EisaId \("PNP0103"\)\)[0-9 A-Z \s \S]+?ResourceTemplate \(\)[\s]*?\{[\s]*?)(IRQNoFlags \(\)[\s]*?\{[0-9]{1}\}[\s]*?IRQNoFlags \(\)[\s]*?\{[0-9]{1}\})([\s]*?Memory32Fixed \())~";
// The HPET's first resource template up to its Memory32Fixed descriptor.
constexpr const char* kHpetTemplate =
    R"~((Name \(\_HID, EisaId \("PNP0103"\)\)[0-9 A-Z \s \S]+?ResourceTemplate \(\)[\s]*?\{[\s]*?)(Memory32Fixed \())~";

// The clock's first length field (group 2).
constexpr const char* kClockLength =
    R"~((Name \(\_HID, EisaId \("PNP0B00"\)\)[0-9 A-Z \s \S]+?)(0x[0-9]{2})(,[\s]*?\/\/ Length[\s]*?\)))~";

// Removes a device's IRQ descriptor, keeping its text in `store`; tells the
// user when the device has none. Advances the progress either way.
void takeIrq(HackRun& run, const char* pcre, std::string& store, const char* noneMessage) {
    repair::Match m;
    if (run.search(pcre, m)) {
        store = std::string(m.group(2));
        std::string replacement = std::string(m.group(1)) + std::string(m.group(3));
        run.engine().replaceAll(pcre, replacement);
    } else {
        run.message(noneMessage);
    }
    run.advance();
}

}  // namespace

void irqReallocation(HackRun& run) {
    HackState& st = run.state();
    takeIrq(run, kTimerIrq, st.irq1, "There is no IRQ on Device TMR/TIMER, it´s fine");
    takeIrq(run, kClockIrq, st.irq2, "There is no IRQ on Device RTC, it´s fine");
    takeIrq(run, kPicIrq, st.irq3, "There is no IRQ on Device IPIC/PIC, it´s fine");

    repair::Match m;
    if (run.search(kHpetServed, m)) {
        run.message("This DSDT has IRQ´s already on HPET, it´s fine.");
        run.setState(Hack::Irq, BoxState::Unchecked);
    } else {
        if (run.search(kHpetTemplate, m)) {
            if (st.irq1.empty()) st.irq1 = kTimerIrqDefault;
            if (st.irq2.empty()) st.irq2 = kClockIrqDefault;
            std::string replacement =
                std::string(m.group(1)) + "\n" + st.irq1 + "\n" + st.irq2 + "\n" + std::string(m.group(2));
            run.engine().replaceAll(kHpetTemplate, replacement);
        }
        run.finish(Hack::Irq);
    }
    run.advance();
}

void rtcLength(HackRun& run) {
    repair::Match m;
    if (!run.search(kClockLength, m)) return;  // the box stays checked
    std::string_view length = m.group(2);
    if (length == "0x02" || length == "0X02") {
        run.message("RTC Length is correct, no need to patch.");
        run.setState(Hack::Cmos, BoxState::Unchecked);
        return;
    }
    std::string replacement = std::string(m.group(1)) + "0x02" + std::string(m.group(3));
    run.engine().replaceAll(kClockLength, replacement);
    run.advance();
    run.finish(Hack::Cmos);
}

}  // namespace corvane::hacks
