// The texts the hacks insert. Each is one line without line breaks. They are
// macros so that the rule rows can splice them into their replacements at
// compile time; the constants below give the same texts to other code.
#pragma once

#include <string_view>

// Device-specific method that answers the property requests of the injected
// _DSM methods: with the Apple property UUID and revision One, function Zero
// reports the supported functions (0x03), function One returns One.
#define CORVANE_DTGP_METHOD                                                                                  \
    R"~(Method (DTGP, 5, NotSerialized){If (LEqual (Arg0, Buffer (0x10){/* 0000 */    0xC6, 0xB7, 0xB5, 0xA0, 0x18, 0x13, 0x1C, 0x44,/* 0008 */    0xB0, 0xC9, 0xFE, 0x69, 0x5E, 0xAF, 0x94, 0x9B})){If (LEqual (Arg1, One)){If (LEqual (Arg2, Zero)){Store (Buffer (One){0x03}, Arg4)Return (One)}If (LEqual (Arg2, One)){Return (One)}}}Store (Buffer (One){0x00}, Arg4)Return (Zero)})~"

// Properties of a USB 2.0 (EHCI) controller: power budget, device id 0x3A3A,
// clock id and controller type.
#define CORVANE_EHCI_METHOD                                                                                  \
    R"~(Method (_DSM, 4, NotSerialized){Store (Package (){"AAPL,current-available",0x05DC,"AAPL,current-extra",0x044C,"AAPL,current-in-sleep",0x09C4,"device-id",Buffer (0x04){0x3A, 0x3A, 0x00, 0x00},"AAPL,clock-id",Buffer (One){0x01},"device_type",Buffer (0x05){"EHCI"}}, Local0)DTGP (Arg0, Arg1, Arg2, Arg3, RefOf (Local0))Return (Local0)})~"

// A device id 0x3A<b> (little-endian: first byte <b>, then 0x3A); `b` is a
// string literal such as "0x34".
#define CORVANE_DEVICE_ID_METHOD(b)                                                                          \
    R"~(Method (_DSM, 4, NotSerialized){Store (Package (0x02){"device-id",Buffer (0x04){)~" b                 \
    R"~(, 0x3A, 0x00, 0x00}}, Local0)DTGP (Arg0, Arg1, Arg2, Arg3, RefOf (Local0))Return (Local0)})~"

// The LPC bridge's address declaration followed by its device id 0x3A18 (the
// blank before the buffer's closing brace is part of the text).
#define CORVANE_LPC_TEXT                                                                                     \
    R"~(Name (_ADR, 0x001F0000)Method (_DSM, 4, NotSerialized){Store (Package (0x02){"device-id",Buffer (0x04){0x18, 0x3A, 0x00, 0x00 }}, Local0)DTGP (Arg0, Arg1, Arg2, Arg3, RefOf (Local0))Return (Local0)})~"

// The SMBus controller's address declaration followed by its name and device id 0x3A30.
#define CORVANE_SMBUS_TEXT                                                                                   \
    R"~(Name (_ADR, 0x001F0003)Method (_DSM, 4, NotSerialized){Store (Package (0x04){"name","pci8086,3a30","device-id",Buffer (0x04){0x30, 0x3A, 0x00, 0x00}}, Local0)DTGP (Arg0, Arg1, Arg2, Arg3, RefOf (Local0))Return (Local0)})~"

// The IDE controller's address declaration followed by its timing registers
// (offsets 0x40 and 0x42 of its PCI configuration space) and an _INI that sets them.
#define CORVANE_IDE_INIT_TEXT                                                                                \
    R"~(Name (_ADR, 0x001F0001)OperationRegion (IDET, PCI_Config, 0x40, 0x04)Field (IDET, WordAcc, NoLock, Preserve){M1, 16,M2, 16}Method (_INI, 0, NotSerialized){Store (0xE307, M1)Store (0xC000, M2)})~"

// The wake method's header with a call of the IDE controller's _INI, as a
// replacement pattern: it writes `{\_SB.PCI0.PATA._INI ()`.
#define CORVANE_WAKE_CALL_PATTERN R"~(Method (_WAK, 1, NotSerialized){\\\_SB.PCI0.PATA._INI ())~"

// The unconditional _STA and _CRS of a Gigabyte HPET, and the device's closing brace.
#define CORVANE_GIGABYTE_TAIL                                                                                \
    R"~(Method (_STA, 0, NotSerialized){Return (0x0F)}Method (_CRS, 0, NotSerialized){Return (ATT3)}})~"

namespace corvane::hacks {

inline constexpr std::string_view kDtgpMethod = CORVANE_DTGP_METHOD;
inline constexpr std::string_view kEhciMethod = CORVANE_EHCI_METHOD;
inline constexpr std::string_view kLpcText = CORVANE_LPC_TEXT;
inline constexpr std::string_view kSmbusText = CORVANE_SMBUS_TEXT;
inline constexpr std::string_view kIdeInitText = CORVANE_IDE_INIT_TEXT;
inline constexpr std::string_view kWakeCallPattern = CORVANE_WAKE_CALL_PATTERN;
inline constexpr std::string_view kGigabyteTail = CORVANE_GIGABYTE_TAIL;

// Default IRQ descriptors for the HPET when none was taken from the timer or the clock.
inline constexpr std::string_view kTimerIrqDefault = "IRQNoFlags (){0}";
inline constexpr std::string_view kClockIrqDefault = "IRQNoFlags (){8}";

}  // namespace corvane::hacks
