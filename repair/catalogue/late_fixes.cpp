// Acquire and Wait time-outs, single statements the compiler rejects, error
// texts left in the source, hardware-id strings, the header's file name, the
// fixed-range flags of producer descriptors, and _HID strings that are too long.
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "repair/catalogue/catalogue.h"
#include "repair/notation.h"
#include "repair/regex.h"

namespace corvane::repair::catalogue {
namespace {

// Compares two views byte by byte through std::tolower, so "ffff" equals "FFFF"; each char is cast
// to unsigned char first because passing a negative char value to tolower is undefined.
bool equalsCaseless(std::string_view a, std::string_view b) {
    // Views of different lengths are never equal, and checking this first keeps the loop's b[i]
    // inside b.
    if (a.size() != b.size()) return false;
    // std::tolower changes only letters, so digits, spaces and punctuation must match exactly.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Reached only when every position agreed ignoring case.
    return true;
}

// Every Acquire waits without limit. The mutex operand is pasted text, so a
// root path loses its backslash here; the closing root-prefix rules put it back.
std::optional<ScanEdit> acquireWaitsForever(const Match& m) {
    // A time-out already at FFFF, in either case, yields no edit, so the scan leaves that Acquire
    // as it is; any other four-character value is replaced.
    if (equalsCaseless(m.group(2), "FFFF")) return std::nullopt;
    // The mutex operand is copied verbatim so the exact text and the replacement name the same
    // object.
    const std::string mutex(m.group(1));
    // The exact text is the whole original statement quoted as a literal, with the time-out digits
    // as captured, so only that statement is rewritten: Acquire (ECMX, 0x1000) becomes Acquire
    // (ECMX, 0xFFFF).
    return ScanEdit{quoteLiteral("Acquire (" + mutex + ", 0x" + std::string(m.group(2)) + ")"),
                    "Acquire (" + mutex + ", 0xFFFF)"};
}

// Name (_HID, "ACPI0003") -> Name (_HID, "ACPI000")
std::optional<ScanEdit> hidCutToSeven(const Match& m) {
    // The quoted id; the pattern admits digits, capital letters and spaces, any number of them.
    const std::string_view id = m.group(1);
    // Ids of seven characters or fewer produce no edit, so running the row again on an id it has
    // already cut changes nothing.
    if (id.size() <= 7) return std::nullopt;
    // Only the first seven characters are kept, so an id of ten characters loses its last three;
    // the whole Name statement, quoted as a literal, is the exact text matched.
    return ScanEdit{quoteLiteral("Name (_HID, \"" + std::string(id) + "\")"),
                    "Name (_HID, \"" + std::string(id.substr(0, 7)) + "\")"};
}

// Rows run in table order, and some depend on it: return-cpu-from-root must come before
// cpu-from-root, whose ^CPU also occurs inside ^^CPU and would otherwise rewrite it first, and
// producer-maximum-fixed only matches after producer-minimum-fixed has turned MinNotFixed into
// MinFixed. The one Scan row builds each edit in acquireWaitsForever; the others carry a fixed
// replacement.
const Rule kRows[] = {
    {"acquire-waits-forever", Form::Scan, R"~(`Acquire (`⟨1: «[ \S]+»⟩`, 0x`⟨2: «[0-9 A-Z]{4}»⟩`)`)~", "",
     acquireWaitsForever},
    {"wait-c1ab-forever", Form::Unconditional, R"~(`Wait (C1AB, 0x10)`)~", R"~("Wait (C1AB, 0xFFFF)")~"},
    {"wait-ejtd-forever", Form::Unconditional, R"~(`Wait (EJTD, 0xA000)`)~", R"~("Wait (EJTD, 0xFFFF)")~"},
    {"wait-root-c1ab-forever", Form::Unconditional, R"~(`Wait (\_SB.C1AB, 0x10)`)~",
     R"~("Wait (\\\_SB.C1AB, 0xFFFF)")~"},
    {"or-wmi1-gets-target", Form::Unconditional, R"~(`Or (WMI1, Arg0)`)~", R"~("Or (WMI1, Arg0, WMI1)")~", nullptr,
     nullptr, kWholeStatement},
    {"wait-root-bevt-forever", Form::Unconditional, R"~(`Wait (\_SB.BEVT, 0x10)`)~",
     R"~("Wait (\\\_SB.BEVT, 0xFFFF)")~"},
    {"vbrg-field-returns-local0", Form::Unconditional,
     R"~(`Multiply (Arg0, 0x08, Local0)` …? `  Multiply (Arg1, 0x08, Local1)` …?
         ` CreateField (VBRG, Local0, Local1, TBF)` …? `Return (TBF)` …? `}` …? `Return (Zero)` …? `}`)~",
     R"~("Multiply \(Arg0, 0x08, Local0\) Multiply \(Arg1, 0x08, Local1\) CreateField \(VBRG, Local0, Local1, TBF\) Return \(TBF\) } Return \(Local0\) }")~"},
    {"zero-length-io-gets-one", Form::Unconditional,
     R"~(`IO (Decode16,` · `0x0000,` · `// Range Minimum` · `0x0000,` · `// Range Maximum` ·
         `0x00,` · `// Alignment` · `0x00,` · `// Length` · `)`)~",
     R"~("IO \(Decode16,0x0000, 0x0000,0x00,0x01,\)")~"},
    {"ldp4-package-return-to-zero", Form::Unconditional,
     R"~(`Store (0x01, \_SB.PCI0.RP04.LDP4)` · `}` · `Return (Package (0x02)` · `{` · `0x00,` · `0x00` · `})`)~",
     R"~("Store \(0x01, \\_SB.PCI0.RP04.LDP4\)}Return \( 0x00\)")~"},
    {"compiler-error-text-removed", Form::Unconditional, R"~(`ACPI Error ` …? `]`)~", ""},
    {"compiler-warning-text-removed", Form::Unconditional, R"~(`ACPI Warning ` …? `]`)~", ""},
    {"local0-stored-into-itself", Form::Unconditional, R"~(`Store (Local0, Local0)`)~",
     R"~(`Store \("Local0", Local0\)`)~"},
    {"return-cpu-from-root", Form::Unconditional, R"~(`Return (^^CPU`)~", R"~("Return \(\\\_PR.CPU")~"},
    {"cpu-from-root", Form::Unconditional, R"~(`^CPU`)~", R"~("\\\_PR.CPU")~"},
    {"ide-gtf-returns-buffer", Form::Unconditional,
     R"~(`Method (_GTM, 0, NotSerialized)` · `{` · `}` · `Method (_STM, 3, NotSerialized)` · `{` · `}` ·
         `Method (_GTF, 0, NotSerialized)` · `{` · `Return (Local0)` · `}` · `}` · `}`)~",
     R"~("Method (_GTM, 0, NotSerialized){}Method (_STM, 3, NotSerialized){}Method (_GTF, 0, NotSerialized){Return (buffer (0x00){zero})}}}")~"},
    {"dfsr-region-widened", Form::Unconditional,
     R"~(`OperationRegion (DFSR, SystemMemory, 0x000F7CB2, 0x01)` · `Field (DFSR, DWordAcc, NoLock, Preserve)` ·
         `{` · `DFSN,   8` · `}`)~",
     R"~("OperationRegion (DFSR, SystemMemory, 0x000F7CB2, 0x08)Field (DFSR, DWordAcc, NoLock, Preserve){DFSN,   8}")~"},
    {"adr0-gtf-returns-buffer", Form::Unconditional,
     R"~(`Name (_ADR, 0x00)` · `Method (_GTF, 0, NotSerialized)` · `{` · `Return (Local0)` · `}` · `}`)~",
     R"~("Name (_ADR, 0x00)Method (_GTF, 0, NotSerialized){Return (buffer (0x00){zero})}}")~"},
    {"adr1-gtm-returns-buffer", Form::Unconditional,
     R"~(`Name (_ADR, 0x01)` · `Method (_GTM, 0, NotSerialized)` · `{` · `}`)~",
     R"~("Name (_ADR, 0x01)Method (_GTM, 0, NotSerialized){Return (buffer (0x00){zero})}")~"},
    {"local2-in-shiftright-condition", Form::Unconditional,
     R"~(`If (LNot (LEqual (ShiftRight (And (Local1, 0x10), 0x03), And (Local2, 0x02))))`)~",
     R"~("If (LNot (LEqual (ShiftRight (And (Local2, 0x10), 0x03), And (Local2, 0x02))))")~"},
    {"pnp-id-asterisk-removed", Form::Unconditional, R"~(`("*PNP`)~", R"~(`("PNP`)~"},
    {"hid-pnp-asterisk-removed", Form::Unconditional, R"~(`Name (_HID, "*pnp`)~", R"~(`Name (_HID, "PNP`)~"},
    {"pnp-capitals-after-parenthesis", Form::Unconditional, R"~(`(pnp`)~", R"~("(PNP")~"},
    {"pnp-capitals-after-quote", Form::Unconditional, R"~(`"pnp`)~", R"~(`"PNP`)~"},
    {"pnp-id-underscore-removed", Form::Unconditional, R"~(`("_PNP`)~", R"~(`("PNP`)~"},
    {"acpi-id-asterisk-removed", Form::Unconditional, R"~(`("*ACPI`)~", R"~(`("ACPI`)~"},
    {"acpi-capitals-after-parenthesis", Form::Unconditional, R"~(`(acpi`)~", R"~("(ACPI")~"},
    {"acpi-id-underscore-removed", Form::Unconditional, R"~(`("_ACPI`)~", R"~(`("ACPI`)~"},
    {"eisa-hid-underscore-removed", Form::Unconditional, R"~(`Name (_HID, EisaId ("_`)~",
     R"~(`Name (_HID, EisaId ("`)~"},
    {"eisa-hid-asterisk-removed", Form::Unconditional, R"~(`Name (_HID, EisaId ("*`)~",
     R"~(`Name (_HID, EisaId ("`)~"},
    {"hid-string-underscore-removed", Form::Unconditional, R"~(`Name (_HID, ("_`)~", R"~(`Name (_HID, ("`)~"},
    {"hid-string-asterisk-removed", Form::Unconditional, R"~(`Name (_HID, ("*`)~", R"~(`Name (_HID, ("`)~"},
    {"header-file-name", Form::Unconditional, R"~(`DefinitionBlock ("` «[ \S]+» `.aml"`)~",
     R"~(`DefinitionBlock ("./DSDT.aml"`)~"},
    {"cpu-alias-parent-prefix", Form::Unconditional, R"~(`Alias (_PR.CPU`)~", R"~("Alias (^CPU")~"},
    {"producer-minimum-fixed", Form::Unconditional, R"~(`ResourceProducer, PosDecode, MinNotFixed,`)~",
     R"~("ResourceProducer, PosDecode, MinFixed,")~"},
    {"producer-maximum-fixed", Form::Unconditional, R"~(`ResourceProducer, PosDecode, MinFixed, MaxNotFixed,`)~",
     R"~("ResourceProducer, PosDecode, MinFixed, MaxFixed,")~"},
};

// Kept as its own table so the cut to seven characters runs as step 196, after the Word, DWord and
// Memory32 length scans of descriptorScansCDE.
const Rule kHidLengthRows[] = {
    {"hid-cut-to-seven", Form::Scan, R"~(`Name (_HID, "`⟨1: «[0-9 A-Z]*»⟩`")`)~", "", hidCutToSeven},
};

}  // namespace

// Both row tables are namespace-scope arrays with static storage duration, so they outlive any
// pass that uses these catalogues.
const Catalogue lateFixes{kRows};
const Catalogue hidLength{kHidLengthRows};

}  // namespace corvane::repair::catalogue
