// The hack pass: its frame (order, boxes, progress over runs) and each hack's
// applied, already-present and not-found paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/compiler.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "core/hacks/hackpass.h"
#include "core/hacks/hacktexts.h"
#include "test_folder.h"

namespace corvane::hacks {
namespace {

namespace fs = std::filesystem;

// Records what the pass shows; the boxes start unchecked.
struct FakeView : HackView {
    // A hack missing from this map reads as unchecked, because state() looks it up without
    // inserting.
    std::map<Hack, BoxState> boxes;
    // Every text the pass shows, in order, so a test can compare the whole sequence.
    std::vector<std::string> messages;
    // Every progress value the pass reports, in order, starting with the total carried in from
    // earlier runs.
    std::vector<std::int32_t> bar;

    void message(const std::string& text) override { messages.push_back(text); }
    // Uses find rather than operator[], so reading a box never adds an entry to boxes.
    BoxState state(Hack h) const override {
        auto it = boxes.find(h);
        return it == boxes.end() ? BoxState::Unchecked : it->second;
    }
    void setState(Hack h, BoxState s) override { boxes[h] = s; }
    void progress(std::int32_t v) override { bar.push_back(v); }

    // Ticks the given hacks, as a user would before starting a run.
    void check(std::initializer_list<Hack> hs) {
        for (Hack h : hs) boxes[h] = BoxState::Checked;
    }
};

// Holds the text a run edits, the state carried between runs and the recording view, so one object
// can be passed to addhack several times.
struct Pass {
    std::string text;
    HackState st;
    FakeView view;
};

// Runs one hack on `text` from a fresh state.
Pass runOne(Hack h, std::string text) {
    // Starts from an empty state and an empty view, so h is the only checked box and the only hack
    // that runs.
    Pass r{std::move(text), {}, {}};
    r.view.check({h});
    addhack(r.text, r.st, r.view);
    return r;
}

size_t count(const std::string& s, std::string_view what) {
    size_t n = 0;
    // Each search resumes one character past the previous match, so overlapping matches count:
    // "aaa" searched for "aa" gives 2.
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
    return n;
}

// A small table in the layout the disassembler writes, with every device the
// hacks look for.
const std::string kTable = R"~(DefinitionBlock ("./dsdt.aml", "DSDT", 1, "CORVNE", "HACKS", 0x00000001)
{
    Method (_WAK, 1, NotSerialized)
    {
        Return (Package (0x02) {Zero, Zero})
    }

    Scope (_SB)
    {
        Device (PCI0)
        {
            Name (_HID, EisaId ("PNP0A03"))
            Name (_ADR, Zero)
            Device (SBRG)
            {
                Name (_ADR, 0x001F0000)
                Device (PIC)
                {
                    Name (_HID, EisaId ("PNP0000"))
                    Name (_CRS, ResourceTemplate ()
                    {
                        IO (Decode16,
                            0x0020,             // Range Minimum
                            0x0020,             // Range Maximum
                            0x00,               // Alignment
                            0x02,               // Length
                            )
                        IRQNoFlags ()
                            {2}
                    })
                }

                Device (TMR)
                {
                    Name (_HID, EisaId ("PNP0100"))
                    Name (_CRS, ResourceTemplate ()
                    {
                        IO (Decode16,
                            0x0040,             // Range Minimum
                            0x0040,             // Range Maximum
                            0x00,               // Alignment
                            0x04,               // Length
                            )
                        IRQNoFlags ()
                            {0}
                    })
                }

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

            Device (IDE0)
            {
                Name (_ADR, 0x001F0001)
                Method (_STA, 0, NotSerialized)
                {
                    Return (0x0F)
                }
            }

            Device (SBUS)
            {
                Name (_ADR, 0x001F0003)
            }

            Device (USB0)
            {
                Name (_ADR, 0x001D0000)
            }

            Device (USB1)
            {
                Name (_ADR, 0x001D0001)
            }

            Device (USB7)
            {
                Name (_ADR, 0x001A0003)
            }

            Device (EHC1)
            {
                Name (_ADR, 0x001D0007)
            }

            Device (EHC2)
            {
                Name (_ADR, 0x001A0007)
            }
        }
    }

    Method (IDEX, 0, NotSerialized)
    {
        Return (\_SB.PCI0.IDE0._STA ())
    }
}
)~";

// Pins the inserted texts: DTGP's length and two spots in its byte listing, and the exact method
// that the device-id macro builds from one byte. It also requires every inserted text to be a
// single line, so any line breaks around an insertion come from the hack itself.
TEST(HackTexts, AreTheInsertedMethods) {
    EXPECT_EQ(kDtgpMethod.size(), 368u);
    EXPECT_NE(kDtgpMethod.find("{/* 0000 */    0xC6,"), std::string_view::npos);
    EXPECT_NE(kDtgpMethod.find("0x44,/* 0008 */    0xB0,"), std::string_view::npos);
    EXPECT_EQ(std::string_view(CORVANE_DEVICE_ID_METHOD("0x34")),
              R"~(Method (_DSM, 4, NotSerialized){Store (Package (0x02){"device-id",Buffer (0x04){0x34, 0x3A, 0x00, 0x00}}, Local0)DTGP (Arg0, Arg1, Arg2, Arg3, RefOf (Local0))Return (Local0)})~");
    for (auto t : {kDtgpMethod, kEhciMethod, kLpcText, kSmbusText, kIdeInitText, kGigabyteTail})
        EXPECT_EQ(t.find('\n'), std::string_view::npos) << t;
}

// With no box checked, the text, the messages and the progress total are left alone. The bar still
// reports the carried total, 35, and then 100.
TEST(HackPass, NothingCheckedChangesNothing) {
    Pass r{kTable, {}, {}};
    r.st.pbvalue = 35;
    addhack(r.text, r.st, r.view);
    EXPECT_EQ(r.text, kTable);
    EXPECT_TRUE(r.view.messages.empty());
    EXPECT_EQ(r.view.bar, (std::vector<std::int32_t>{35, 100}));
    EXPECT_EQ(r.st.pbvalue, 35);
}

TEST(HackPass, ProgressIsKeptAcrossRunsAndAppliedHacksAreNotRepeated) {
    Pass r{kTable, {}, {}};
    for (Hack h : kPassOrder) r.view.boxes[h] = BoxState::Checked;
    addhack(r.text, r.st, r.view);

    // IRQ 20, RTC 5, DTGP 5, EHCI 10, LPC+SMBus 10, IDE 10, UHCI 15; no Gigabyte HPET here.
    EXPECT_EQ(r.st.pbvalue, 75);
    EXPECT_TRUE(r.view.messages.empty());
    // The bar starts at the total carried in, which is zero for a fresh state, and ends at 100.
    EXPECT_EQ(r.view.bar.front(), 0);
    EXPECT_EQ(r.view.bar.back(), 100);
    // Each hack that changed the table leaves its box mixed. Hack::Gigabyte finds no HPET in its
    // form in kTable and stays checked, which is why the second run runs it again.
    for (Hack h : kPassOrder)
        EXPECT_EQ(r.view.state(h), h == Hack::Gigabyte ? BoxState::Checked : BoxState::Mixed) << boxName(h);

    // Second run: only the box left checked runs, and it still finds nothing.
    const std::string after = r.text;
    // Cleared so that only this run's reports are compared.
    r.view.bar.clear();
    addhack(r.text, r.st, r.view);
    EXPECT_EQ(r.text, after);
    // The one hack still checked adds no progress when it finds nothing, so the bar goes from the
    // carried 75 straight to 100.
    EXPECT_EQ(r.view.bar, (std::vector<std::int32_t>{75, 100}));

    // Third run with every box ticked again: each hack finds itself present.
    for (Hack h : kPassOrder) r.view.boxes[h] = BoxState::Checked;
    r.view.bar.clear();
    addhack(r.text, r.st, r.view);
    EXPECT_EQ(r.text, after);
    // Each hack reports its own work as present, in pass order. The IRQ hack gives one message per
    // device and one for the HPET.
    EXPECT_EQ(r.view.messages, (std::vector<std::string>{
                                   "There is no IRQ on Device TMR/TIMER, it´s fine",
                                   "There is no IRQ on Device RTC, it´s fine",
                                   "There is no IRQ on Device IPIC/PIC, it´s fine",
                                   "This DSDT has IRQ´s already on HPET, it´s fine.",
                                   "RTC Length is correct, no need to patch.",
                                   "DTGP method already added.",
                                   "USB EHCI patch already added.",
                                   "SBUS, SBRG or LPCB hack already added.",
                                   "IDE KP fix already added.",
                                   "UHCI usb patch already added.",
                               }));
    // Only the IRQ hack moves the total when it finds nothing (20); the bar
    // passes 100 and still ends at 100.
    EXPECT_EQ(r.st.pbvalue, 95);
    // Six reports rise by five from the carried 75, and the last one is 100 whatever the total.
    EXPECT_EQ(r.view.bar, (std::vector<std::int32_t>{75, 80, 85, 90, 95, 100}));
    // A run that finds every hack already present clears those boxes. Hack::Gigabyte again finds
    // nothing in its form and stays checked.
    for (Hack h : kPassOrder)
        EXPECT_EQ(r.view.state(h), h == Hack::Gigabyte ? BoxState::Checked : BoxState::Unchecked) << boxName(h);

    // A fourth run with only the IRQ hack adds another 20, taking the total to 115, past 100. The
    // bar's last report is still capped at 100.
    r.view.check({Hack::Irq});
    addhack(r.text, r.st, r.view);
    EXPECT_EQ(r.st.pbvalue, 115);
    EXPECT_EQ(r.view.bar.back(), 100);
}

// The IRQ hack stores the timer, clock and PIC descriptors in irq1, irq2 and irq3 with their
// original indentation. It moves the timer's and clock's descriptors into the HPET template ahead
// of Memory32Fixed and drops the PIC's.
TEST(IrqHack, MovesTimerAndClockIrqsToHpetAndDropsPicIrq) {
    Pass r = runOne(Hack::Irq, kTable);
    EXPECT_TRUE(r.view.messages.empty());
    EXPECT_EQ(r.view.state(Hack::Irq), BoxState::Mixed);
    EXPECT_EQ(r.st.pbvalue, 20);
    EXPECT_EQ(r.st.irq1, "IRQNoFlags ()\n                            {0}");
    EXPECT_EQ(r.st.irq2, "IRQNoFlags ()\n                            {8}");
    EXPECT_EQ(r.st.irq3, "IRQNoFlags ()\n                            {2}");
    // Each device's I/O descriptor is now the last entry of its template.
    for (const char* length : {"0x04", "0x02"})
        EXPECT_NE(r.text.find(std::string(length) + ",               // Length\n                            )\n"
                                                    "                        \n                    })"),
                  std::string::npos)
            << length;
    // Three descriptors were taken out and two put back, so exactly two remain.
    EXPECT_EQ(count(r.text, "IRQNoFlags"), 2u);
    EXPECT_NE(r.text.find("ResourceTemplate ()\n                    {\n                        \n"
                          "IRQNoFlags ()\n                            {0}\n"
                          "IRQNoFlags ()\n                            {8}\n"
                          "Memory32Fixed (ReadOnly,"),
              std::string::npos);
}

TEST(IrqHack, MissingIrqsGiveMessagesAndDefaultDescriptors) {
    std::string table = kTable;
    // Each of {0}, {8} and {2} occurs once in kTable, so find always succeeds and replace changes
    // exactly that device's IRQ to 5.
    for (const char* irq : {"{0}", "{8}", "{2}"}) {
        size_t at = table.find(irq);
        table.replace(at, 3, "{5}");
    }
    Pass r = runOne(Hack::Irq, table);
    EXPECT_EQ(r.view.messages, (std::vector<std::string>{"There is no IRQ on Device TMR/TIMER, it´s fine",
                                                         "There is no IRQ on Device RTC, it´s fine",
                                                         "There is no IRQ on Device IPIC/PIC, it´s fine"}));
    EXPECT_EQ(r.st.pbvalue, 20);
    EXPECT_EQ(r.view.state(Hack::Irq), BoxState::Mixed);
    EXPECT_EQ(r.st.irq3, "");
    // When nothing is found, the HPET still gets timer and clock descriptors, in a compact form
    // with no indentation.
    EXPECT_NE(r.text.find("{\n                        \nIRQNoFlags (){0}\nIRQNoFlags (){8}\nMemory32Fixed ("),
              std::string::npos);

    // Strings from an earlier run are used when the devices have nothing left.
    Pass again{table, {}, {}};
    again.st.irq1 = "IRQNoFlags ()\n  {0}";
    again.st.irq3 = "kept";
    again.view.check({Hack::Irq});
    addhack(again.text, again.st, again.view);
    EXPECT_NE(again.text.find("\nIRQNoFlags ()\n  {0}\nIRQNoFlags (){8}\nMemory32Fixed ("), std::string::npos);
    EXPECT_EQ(again.st.irq3, "kept");
}

// With the HPET's id changed to PNP0C02, the IRQs have nowhere to go: all are removed and none
// added. The hack still counts 20 and marks its box mixed.
TEST(IrqHack, WithoutHpetStillRemovesAndMarksMixed) {
    std::string table = kTable;
    table.replace(table.find("PNP0103"), 7, "PNP0C02");
    Pass r = runOne(Hack::Irq, table);
    EXPECT_EQ(count(r.text, "IRQNoFlags"), 0u);
    EXPECT_EQ(r.view.state(Hack::Irq), BoxState::Mixed);
    EXPECT_EQ(r.st.pbvalue, 20);
}

// A wrong length becomes 0x02, for 5 progress and a mixed box. A length of 0x02 in either hex case
// counts as correct: the hack shows a message, adds nothing and clears the box.
TEST(RtcLengthHack, SetsLengthTwoOrSaysItIsCorrect) {
    struct Case {
        const char* length;
        const char* expectLength;
        BoxState box;
        int progress;
        int messages;
    } cases[] = {
        {"0x08", "0x02", BoxState::Mixed, 5, 0},
        {"0x02", "0x02", BoxState::Unchecked, 0, 1},
        {"0X02", "0X02", BoxState::Unchecked, 0, 1},
    };
    for (const auto& c : cases) {
        std::string table = kTable;
        // In kTable only the clock's length line holds 0x08, so this changes the RTC's value
        // alone.
        table.replace(table.find("0x08,               // Length"), 4, c.length);
        Pass r = runOne(Hack::Cmos, table);
        // The length line must still be followed directly by the clock's IRQ descriptor, so
        // nothing else in that template has moved.
        EXPECT_NE(r.text.find(std::string(c.expectLength) + ",               // Length\n                            )\n"
                                                            "                        IRQNoFlags ()\n"
                                                            "                            {8}"),
                  std::string::npos)
            << c.length;
        EXPECT_EQ(r.view.state(Hack::Cmos), c.box) << c.length;
        EXPECT_EQ(r.st.pbvalue, c.progress) << c.length;
        ASSERT_EQ(r.view.messages.size(), static_cast<size_t>(c.messages)) << c.length;
        if (c.messages) {
            EXPECT_EQ(r.view.messages[0], "RTC Length is correct, no need to patch.");
        }
        // Only the clock's length is touched.
        EXPECT_NE(r.text.find("0x04,               // Length"), std::string::npos);
    }

    // Without a clock device, the hack changes nothing, shows nothing and leaves its box checked.
    // This differs from the already-correct case, which clears the box.
    std::string noClock = kTable;
    noClock.replace(noClock.find("PNP0B00"), 7, "PNP0C02");
    Pass r = runOne(Hack::Cmos, noClock);
    EXPECT_EQ(r.text, noClock);
    EXPECT_EQ(r.view.state(Hack::Cmos), BoxState::Checked);
    EXPECT_TRUE(r.view.messages.empty());
}

// A Gigabyte HPET in the numeric or named form.
std::string gigabyteHpet(const char* zero) {
    // Builds an HPET whose _STA and _CRS return the enabled values only when OSFX and HPTF allow
    // it. zero is the disabled status. A NEXT device follows, so a test can see where the rewrite
    // stops.
    std::string z = zero;
    return "Device (HPET)\n{\n    Name (ATT3, ResourceTemplate ()\n    {\n        IRQNoFlags ()\n            {0}\n    })\n"
           "    Name (ATT4, ResourceTemplate ()\n    {\n    })\n"
           "    Method (_STA, 0, NotSerialized)\n    {\n        If (LGreaterEqual (OSFX, 0x03))\n        {\n"
           "            If (HPTF)\n            {\n                Return (0x0F)\n            }\n            Else\n"
           "            {\n                Return (" + z + ")\n            }\n        }\n        Else\n        {\n"
           "            Return (" + z + ")\n        }\n    }\n\n"
           "    Method (_CRS, 0, NotSerialized)\n    {\n        If (LGreaterEqual (OSFX, 0x03))\n        {\n"
           "            If (HPTF)\n            {\n                Return (ATT3)\n            }\n            Else\n"
           "            {\n                Return (ATT4)\n            }\n        }\n        Else\n        {\n"
           "            Return (ATT4)\n        }\n    }\n}\nDevice (NEXT)\n{\n}\n";
}

TEST(GigabyteHack, MakesStatusAndResourcesUnconditional) {
    // For both spellings of the disabled status, everything from Method (_STA to the HPET's
    // closing brace becomes kGigabyteTail, and the NEXT device is kept.
    for (const char* zero : {"0x00", "Zero"}) {
        Pass r = runOne(Hack::Gigabyte, gigabyteHpet(zero));
        EXPECT_EQ(r.view.messages, std::vector<std::string>{"Gigabyte HPET patch added!"}) << zero;
        EXPECT_EQ(r.view.state(Hack::Gigabyte), BoxState::Mixed);
        EXPECT_EQ(r.st.pbvalue, 5);
        // head runs up to _STA, so the ATT3 and ATT4 templates must come through unchanged.
        const std::string head = gigabyteHpet(zero).substr(0, gigabyteHpet(zero).find("Method (_STA"));
        EXPECT_EQ(r.text, head + std::string(kGigabyteTail) + "\nDevice (NEXT)\n{\n}\n") << zero;
    }

    // "One" as the disabled status does not match, so the text, the messages and the checked box
    // all stay as they were.
    std::string other = gigabyteHpet("One");
    Pass r = runOne(Hack::Gigabyte, other);
    EXPECT_EQ(r.text, other);
    EXPECT_TRUE(r.view.messages.empty());
    EXPECT_EQ(r.view.state(Hack::Gigabyte), BoxState::Checked);
}

TEST(DtgpHack, PutsMethodRightAfterTheOpeningBrace) {
    Pass r = runOne(Hack::Dtgp, kTable);
    const std::string header = R"~(DefinitionBlock ("./dsdt.aml", "DSDT", 1, "CORVNE", "HACKS", 0x00000001))~";
    // The method goes straight after the block's first "{". header.size() + 2 skips the line break
    // and that brace, so the rest of kTable follows unchanged.
    EXPECT_EQ(r.text, header + "\n{" + std::string(kDtgpMethod) + kTable.substr(header.size() + 2));
    EXPECT_EQ(r.view.state(Hack::Dtgp), BoxState::Mixed);
    EXPECT_EQ(r.st.pbvalue, 5);

    // Both spellings count as present, so the check accepts different letter case, spacing and
    // serialisation in the declaration.
    for (const char* present : {"Method (DTGP, 5, NotSerialized)", "method (dtgp, 5,Serialized)"}) {
        std::string t = kTable + present;
        Pass p = runOne(Hack::Dtgp, t);
        EXPECT_EQ(p.text, t);
        EXPECT_EQ(p.view.messages, std::vector<std::string>{"DTGP method already added."});
        EXPECT_EQ(p.view.state(Hack::Dtgp), BoxState::Unchecked);
    }

    // A text with no DefinitionBlock gets nothing and no progress, but the box is still marked
    // mixed.
    Pass none = runOne(Hack::Dtgp, "Scope (_SB)\n{\n}\n");
    EXPECT_EQ(none.text, "Scope (_SB)\n{\n}\n");
    EXPECT_EQ(none.view.state(Hack::Dtgp), BoxState::Mixed);
    EXPECT_EQ(none.st.pbvalue, 0);
}

// A device that holds only an address line, which is what the USB, LPC and SMBus hacks search for.
std::string device(const char* name, const char* adr) {
    return std::string("Device (") + name + ")\n{\n    Name (_ADR, " + adr + ")\n}\n";
}

// The same device with method after the _ADR line, set off by its own line break. In the cases
// below, kEhciMethod instead follows _ADR with no break.
std::string appended(const char* name, const char* adr, std::string_view method) {
    return std::string("Device (") + name + ")\n{\n    Name (_ADR, " + adr + ")\n" + std::string(method) + "\n}\n";
}

// EHC1 and EHC2 each get the EHCI method, for 5 progress each. A UHC name at an EHCI address gets
// a device id instead, while a USB name there gets the EHCI method. USB0 at 0x001D0000 is left
// alone, yet the box is still marked mixed.
TEST(UsbEhciHack, InjectsEhciPropertiesOrDeviceIdOnUhNames) {
    struct Case {
        std::string in, out;
        int progress;
    } cases[] = {
        {device("EHC1", "0x001D0007") + device("EHC2", "0x001A0007"),
         "Device (EHC1)\n{\n    Name (_ADR, 0x001D0007)" + std::string(kEhciMethod) + "\n}\n" +
             "Device (EHC2)\n{\n    Name (_ADR, 0x001A0007)" + std::string(kEhciMethod) + "\n}\n",
         10},
        {device("UHC7", "0x001A0007"), appended("UHC7", "0x001A0007", CORVANE_DEVICE_ID_METHOD("0x41")), 5},
        {device("USB7", "0x001A0007"),
         "Device (USB7)\n{\n    Name (_ADR, 0x001A0007)" + std::string(kEhciMethod) + "\n}\n", 5},
        {device("USB0", "0x001D0000"), device("USB0", "0x001D0000"), 0},
    };
    for (const auto& c : cases) {
        Pass r = runOne(Hack::UsbEhci, c.in);
        EXPECT_EQ(r.text, c.out) << c.in;
        EXPECT_EQ(r.st.pbvalue, c.progress) << c.in;
        EXPECT_EQ(r.view.state(Hack::UsbEhci), BoxState::Mixed) << c.in;
        EXPECT_TRUE(r.view.messages.empty());
    }
}

// In each device, the inserted text stands where the _ADR line was. The two devices count 5 each.
TEST(SpeedstepHack, InjectsLpcAndSmbusIds) {
    const std::string both = device("SBRG", "0x001F0000") + device("SBUS", "0x001F0003");
    Pass r = runOne(Hack::Speed, both);
    EXPECT_EQ(r.text, "Device (SBRG)\n{\n    " + std::string(kLpcText) + "\n}\nDevice (SBUS)\n{\n    " +
                          std::string(kSmbusText) + "\n}\n");
    EXPECT_EQ(r.st.pbvalue, 10);
    EXPECT_EQ(r.view.state(Hack::Speed), BoxState::Mixed);

    // The SMBus bytes follow a brace, not a blank: a text with only them is not recognised.
    Pass smbusOnly = runOne(Hack::Speed, device("SBUS", "0x001F0003"));
    // Because the SMBus-only result is not recognised, a second run inserts the text again, so the
    // id appears twice.
    Pass twice = runOne(Hack::Speed, smbusOnly.text);
    EXPECT_TRUE(twice.view.messages.empty());
    EXPECT_EQ(count(twice.text, "pci8086,3a30"), 2u);
}

// Eleven addresses each get their own device-id method, in the order listed, at 5 each: 55 in all.
TEST(UsbUhciHack, InjectsDeviceIdsPerAddress) {
    struct Row {
        const char* adr;
        std::string_view method;
    } rows[] = {
        {"0x001D0000", CORVANE_DEVICE_ID_METHOD("0x34")}, {"0x001D0001", CORVANE_DEVICE_ID_METHOD("0x35")},
        {"0x001D0002", CORVANE_DEVICE_ID_METHOD("0x36")}, {"0x001D0003", CORVANE_DEVICE_ID_METHOD("0x37")},
        {"0x001D0004", CORVANE_DEVICE_ID_METHOD("0x38")}, {"0x001D0005", CORVANE_DEVICE_ID_METHOD("0x39")},
        {"0x001D0006", CORVANE_DEVICE_ID_METHOD("0x40")}, {"0x001A0000", CORVANE_DEVICE_ID_METHOD("0x41")},
        {"0x001A0001", CORVANE_DEVICE_ID_METHOD("0x42")}, {"0x001A0002", CORVANE_DEVICE_ID_METHOD("0x43")},
        {"0x001A0003", CORVANE_DEVICE_ID_METHOD("0x44")},
    };
    std::string in, out;
    // in and out are built in step, so each expected method sits under the device with the same
    // address.
    for (const auto& row : rows) {
        in += device("USBX", row.adr);
        out += appended("USBX", row.adr, row.method);
    }
    Pass r = runOne(Hack::UsbUhci, in);
    EXPECT_EQ(r.text, out);
    EXPECT_EQ(r.st.pbvalue, 55);
    EXPECT_EQ(r.view.state(Hack::UsbUhci), BoxState::Mixed);

    // An EH.. device at the first address is an EHCI controller; the other
    // addresses still get their ids.
    Pass eh = runOne(Hack::UsbUhci, device("EHC0", "0x001D0000") + device("USB1", "0x001D0001"));
    EXPECT_EQ(eh.text, appended("EHC0", "0x001D0000", kEhciMethod) +
                           appended("USB1", "0x001D0001", CORVANE_DEVICE_ID_METHOD("0x35")));
    // Both devices changed, so the total is 10, 5 each.
    EXPECT_EQ(eh.st.pbvalue, 10);

    // 0x001D0007 is none of the listed addresses, so the text is unchanged and nothing is counted,
    // but the box is still marked mixed.
    Pass none = runOne(Hack::UsbUhci, device("EHC1", "0x001D0007"));
    EXPECT_EQ(none.text, device("EHC1", "0x001D0007"));
    EXPECT_EQ(none.view.state(Hack::UsbUhci), BoxState::Mixed);
}

// Each hack recognises its own work: run on its own output, it leaves the text,
// says so, clears its box and adds no progress.
TEST(Hacks, AHackFindsItsOwnWorkAndLeavesIt) {
    struct Case {
        Hack hack;
        std::string in;
        const char* says;
    } cases[] = {
        {Hack::Gigabyte, gigabyteHpet("Zero"), "Gigabyte HPET patch seems present."},
        {Hack::Dtgp, kTable, "DTGP method already added."},
        {Hack::UsbEhci, device("EHC1", "0x001D0007"), "USB EHCI patch already added."},
        {Hack::Speed, device("SBRG", "0x001F0000") + device("SBUS", "0x001F0003"), "SBUS, SBRG or LPCB hack already added."},
        {Hack::UsbUhci, device("USB0", "0x001D0000"), "UHCI usb patch already added."},
        {Hack::IdeKp, kTable, "IDE KP fix already added."},
    };
    for (const auto& c : cases) {
        Pass first = runOne(c.hack, c.in);
        // The first run must change the text; otherwise the second run's "already present" answer
        // would prove nothing.
        ASSERT_NE(first.text, c.in) << boxName(c.hack);
        Pass again = runOne(c.hack, first.text);
        EXPECT_EQ(again.text, first.text) << boxName(c.hack);
        EXPECT_EQ(again.view.messages, std::vector<std::string>{c.says});
        EXPECT_EQ(again.view.state(c.hack), BoxState::Unchecked) << boxName(c.hack);
        // A hack that finds its own work adds no progress, so a fresh state stays at zero.
        EXPECT_EQ(again.st.pbvalue, 0) << boxName(c.hack);
    }
}

// Both declarations get the method, but progress rises only once, by 5.
TEST(UsbHacks, TwoDeclarationsOfOneAddressBothGetTheText) {
    Pass r = runOne(Hack::UsbUhci, device("USB1", "0x001D0001") + device("USB1", "0x001D0001"));
    EXPECT_EQ(r.text, appended("USB1", "0x001D0001", CORVANE_DEVICE_ID_METHOD("0x35")) +
                          appended("USB1", "0x001D0001", CORVANE_DEVICE_ID_METHOD("0x35")));
    EXPECT_EQ(r.st.pbvalue, 5);
}

// The IDE hack inserts the timing initialisation into the controller, calls it first thing in _WAK
// and renames IDE0 to PATA wherever it appears, including in IDEX's path. With both steps done the
// total is 10.
TEST(IdeHack, SetsTimingCallsItOnWakeAndRenamesController) {
    Pass r = runOne(Hack::IdeKp, kTable);
    EXPECT_EQ(r.view.state(Hack::IdeKp), BoxState::Mixed);
    EXPECT_EQ(r.st.pbvalue, 10);
    EXPECT_NE(r.text.find("Device (PATA)\n            {\n                " + std::string(kIdeInitText) + "\n"),
              std::string::npos);
    EXPECT_NE(r.text.find("Method (_WAK, 1, NotSerialized){\\_SB.PCI0.PATA._INI ()\n        Return (Package"),
              std::string::npos);
    EXPECT_NE(r.text.find("Return (\\_SB.PCI0.PATA._STA ())"), std::string::npos);
    EXPECT_EQ(count(r.text, "IDE0"), 0u);

    // Every occurrence of the name changes, in any case and inside longer words.
    Pass words = runOne(Hack::IdeKp, device("IDE1", "0x001F0001") + "Name (XIDE1Y, ide1)\n");
    // Everything after the device's last "}\n" is checked: the rename also reaches inside XIDE1Y
    // and the lower-case ide1.
    EXPECT_EQ(words.text.substr(words.text.rfind("}\n") + 2), "Name (XPATAY, PATA)\n");

    // No wake method: the initialisation alone.
    Pass noWake = runOne(Hack::IdeKp, device("IDE1", "0x001F0001"));
    // Without _WAK only the initialisation is inserted, and it counts 5 of the 10.
    EXPECT_EQ(noWake.text, "Device (PATA)\n{\n    " + std::string(kIdeInitText) + "\n}\n");
    EXPECT_EQ(noWake.st.pbvalue, 5);

    // No controller: nothing changes, the box still becomes mixed.
    const std::string noIde = device("IDE1", "0x001F0002") + "Method (_WAK, 1, NotSerialized)\n{\n}\n";
    // At 0x001F0002 no controller is recognised, so nothing is inserted or renamed and nothing is
    // counted. The box is still marked mixed.
    Pass none = runOne(Hack::IdeKp, noIde);
    EXPECT_EQ(none.text, noIde);
    EXPECT_EQ(none.view.state(Hack::IdeKp), BoxState::Mixed);
    EXPECT_EQ(none.st.pbvalue, 0);
}

// Runs every hack on kTable, then compiles the result with iasl64 from the test resources. The
// hacked text must still compile and produce dsdt.aml in the working folder.
TEST(HackCompile, EveryHackOnTheTableCompiles) {
    Pass r{kTable, {}, {}};
    for (Hack h : kPassOrder) r.view.boxes[h] = BoxState::Checked;
    addhack(r.text, r.st, r.view);

    fs::path work = testfolder::freshFolder("corvane-hack-test");
    Folders f{testfolder::kResources, work};
    // Writes the text to where compileHacked reads it, inside the working folder.
    writeWorkingText(f, r.text);
    CompileOutcome o = compileHacked(f, "iasl64");
    EXPECT_TRUE(o.success) << o.report;
    EXPECT_TRUE(fs::exists(work / "dsdt.aml"));
    fs::remove_all(work);
}

TEST(HackCli, RunsCheckedHacksAndReportsStates) {
    const fs::path& cli = testfolder::kCli;
    fs::path work = testfolder::freshFolder("corvane-hack-cli");
    std::string crlf = kTable;
    // Turns each LF into CRLF. The search resumes two characters on, past the new "\r\n", so the
    // same '\n' is never converted again.
    for (size_t i = crlf.find('\n'); i != std::string::npos; i = crlf.find('\n', i + 2)) crlf.replace(i, 1, "\r\n");
    writeFile(work / "in.dsl", crlf);

    RunResult ok = runProgram(cli, {"hack", "--rtc", "--dtgp", (work / "in.dsl").string(), (work / "out.dsl").string()});
    EXPECT_EQ(ok.exitStatus, 0) << ok.output;
    // Prints every box's state in pass order: hacks that ran become mixed, and unticked boxes read
    // unchecked.
    EXPECT_NE(ok.output.find("cmosbox: mixed\ngigabytebox: unchecked\ndtgpbox: mixed\n"), std::string::npos) << ok.output;
    std::string out = readFile(work / "out.dsl");
    // The written table has LF line ends only, and the input file is left byte for byte as it was.
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_NE(out.find(std::string(kDtgpMethod)), std::string::npos);
    EXPECT_EQ(readFile(work / "in.dsl"), crlf);

    // With "-" as the output path, the message reaches standard output with a "message: " prefix.
    RunResult present = runProgram(cli, {"hack", "--dtgp", (work / "out.dsl").string(), "-"});
    EXPECT_EQ(present.exitStatus, 0);
    EXPECT_NE(present.output.find("message: DTGP method already added.\n"), std::string::npos) << present.output;

    // An unknown option, a missing output path and a missing input file each end with status 2.
    for (std::vector<std::string> bad : {std::vector<std::string>{"hack", "--nope", "a", "b"},
                                         {"hack", "--irq", (work / "in.dsl").string()},
                                         {"hack", (work / "missing.dsl").string(), (work / "x.dsl").string()}}) {
        RunResult r = runProgram(cli, bad);
        EXPECT_EQ(r.exitStatus, 2) << bad[1] << r.output;
    }
    fs::remove_all(work);
}

}  // namespace
}  // namespace corvane::hacks
