// A five-argument _OSC that the compiler rejects is renamed, WMBD gets its
// missing return, a stray ECBR call before ECBW goes, and _WAK methods that end
// without a value return the two-element package the system expects.
#include "repair/catalogue/catalogue.h"
#include "repair/catalogue/return_completion.h"

namespace corvane::repair::catalogue {
namespace {

constexpr const char* kWakHead = "`Method (_WAK, 1, NotSerialized)`";

// The package return, over three lines.
constexpr const char* kWakTail =
    R"~(line break + "Return(Package(0x02)" + line break + "{0x00, 0x00})" + line break + "}")~";

// Where the last anchor is followed by white space that stays with it, the
// closing part is the brace alone.
constexpr const char* kBraceAlone = "`}`";

const Rule kRows[] = {
    {"osc-five-arguments-rename", Form::Guarded, "`Method (_OSC, 5, NotSerialized)`",
     R"~("Method (OSC, 5, NotSerialized)")~"},

    returnCompletion("wmbd-bcds-return-zero", "`Method (WMBD, 3, NotSerialized)`",
                     "· `{` · `If (LEqual (Arg1, One))` … "
                     "`Store (DerefOf (Index (BCDS, Add (Arg1, 0x02))), BUFF)` · `Return (BUFF)` · `}`",
                     1, R"~("Return (Zero)}")~"),
    returnCompletion("wmbd-dsy6-return-zero", "`Method (WMBD, 3, NotSerialized)`",
                     "· `{` … `PCID (Arg2)` · `Return (DSY6)` · `}`", 1, R"~("Return (Zero)}")~"),

    // Drops the first ECBR (Arg0, Arg1) call ahead of the ECBW declaration; the
    // text after it is written back as it was found.
    {"ecbr-call-removal", Form::Guarded,
     "⟨1: `ECBR (Arg0, Arg1)`⟩ ⟨2: … `Method (ECBW, 3, NotSerialized)`⟩", "group 2"},

    returnCompletion("wak-smpm-hex-returns-package", kWakHead, "… `Store (0x00, \\_SB.PCI0.SMB0.SMPM)` · `}`", 1,
                     kWakTail),
    returnCompletion("wak-smpm-ostp-returns-package", kWakHead,
                     "… `Store (Zero, \\_SB.PCI0.SMB0.SMPM)` · `}` · `OSTP ()`", 1, kWakTail),
    returnCompletion("wak-p8xh-returns-package", kWakHead, "… `P8XH (0x00, 0xCD)` ·", 1, kWakTail, kBraceAlone),
    returnCompletion("wak-usb5-notify-returns-package", kWakHead, "… `Notify (\\_SB.PCI0.USB5, 0x00)` ·", 1,
                     kWakTail, kBraceAlone),
    // The first of the two closing braces is written back before the return.
    returnCompletion("wak-psmx-release-returns-package", kWakHead, "… `Release (\\_SB.PCI0.PSMX)` ·", 2,
                     R"~("}" + line break + "Return(Package(0x02)" + line break + "{0x00, 0x00})" + line break + "}")~",
                     "`}` · `}`"),
    returnCompletion("wak-usb3-notify-returns-package", kWakHead, "… `Notify (\\_SB.PCI0.USB3, 0x00)` ·", 1,
                     kWakTail, kBraceAlone),
    returnCompletion("wak-usb6-notify-returns-package", kWakHead, "… `Notify (\\_SB.PCI0.USB6, 0x00)` ·", 1,
                     kWakTail, kBraceAlone),
    returnCompletion("wak-usb4-notify-returns-package", kWakHead, "… `Notify (\\_SB.PCI0.USB4, 0x00)` ·", 1,
                     kWakTail, kBraceAlone),
    returnCompletion("wak-usb4-notify-zero-returns-package", kWakHead, "… `Notify (\\_SB.PCI0.USB4, Zero)` ·", 1,
                     kWakTail, kBraceAlone),
    returnCompletion("wak-rtcw-returns-package", kWakHead,
                     "… `Else` · `{` · `If (LEqual (RTCW, 0x00))` · `{` · `Notify (\\_SB.PWRB, 0x02)` · "
                     "`Notify (\\_SB.SLPB, 0x02)` · `}` · `}`",
                     1, kWakTail),
    returnCompletion("wak-s4-power-button-returns-package", kWakHead,
                     "… `}` · `}` · `If (LEqual (Arg0, 0x04))` · `{` · `Notify (\\_SB.PWRB, 0x02)` · `}`", 1,
                     kWakTail),
    returnCompletion("wak-hpqd-returns-package", kWakHead,
                     "· `{` · `Store (0xFF, DBG1)` · `If (LEqual (Arg0, 0x03))` · `{` … `Store (UA1D, Local0)` · "
                     "`And (Local0, 0xFFFFFFFE, Local0)` · `Store (Local0, UA1D)` · `Notify (\\_SB.HPQD, 0xBF)` · "
                     "`}` · `}`",
                     1, kWakTail),
    returnCompletion("wak-jfl-usb5-returns-package", kWakHead,
                     "· `{` · `Store (0xFF, DBG1)` · `If (LEqual (JFL, One))` · `{` … "
                     "`Notify (\\_SB.PCI0.USB5, Zero)` ·",
                     1, kWakTail, kBraceAlone),
};

}  // namespace

const Catalogue oscAndWak{kRows};

}  // namespace corvane::repair::catalogue
