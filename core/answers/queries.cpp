// The table of queries (see queries.h).
#include "core/answers/queries.h"

namespace corvane::answers {
namespace {

// _OSC asked in query mode (first capability word bit 0), so a table that acts
// on the call only answers: once with the PCI host bridge's identifier and its
// usual support and control words, once with the platform-wide identifier.
constexpr const char* kPciOsc =
    "(5B 4D DB 33 F7 1F 1C 40 96 57 74 41 C0 3D D7 66) 1 3 (01 00 00 00 1F 00 00 00 1D 00 00 00)";
// Both strings are appended verbatim after each call path as the arguments of an Evaluate command.
constexpr const char* kPlatformOsc = "(6C B0 11 08 27 4A F9 44 8D 60 3C BB C2 2E 7B 48) 1 2 (01 00 00 00 00 00 00 00)";

// The order of this table is the order of the queries in the script; only _OSC carries an
// arguments field.
constexpr Query kQueries[] = {
    // Identity
    {"_HID", "identity", "hardware id the driver is matched by"},
    {"_CID", "identity", "compatible ids"},
    {"_UID", "identity", "unique id among devices of one id"},
    {"_ADR", "identity", "address on the parent bus"},
    {"_HRV", "identity", "hardware revision"},
    {"_SUB", "identity", "subsystem id"},
    {"_CLS", "identity", "PCI class code"},
    {"_DDN", "identity", "DOS device name"},
    {"_STR", "identity", "description shown to the user"},
    {"_MLS", "identity", "description in several languages"},
    {"_SUN", "identity", "slot user number"},
    // Presence and resources
    {"_STA", "presence and resources", "present, enabled, shown, working"},
    {"_CRS", "presence and resources", "current resources"},
    {"_PRS", "presence and resources", "possible resources"},
    {"_DMA", "presence and resources", "direct memory access ranges"},
    {"_DSD", "presence and resources", "device properties"},
    {"_DEP", "presence and resources", "devices this one depends on"},
    {"_CCA", "presence and resources", "cache coherency"},
    // Buses
    {"_PRT", "buses", "PCI interrupt routing"},
    {"_BBN", "buses", "base bus number"},
    {"_SEG", "buses", "PCI segment"},
    {"_CBA", "buses", "PCI express configuration base"},
    {"_HPP", "buses", "hot-plug parameters"},
    {"_OSC", "buses", "capabilities granted to the OS (PCI and platform identifiers, query only)", "osc"},
    // Power and wake
    {"_PRW", "power and wake", "wake event and the deepest sleep state it wakes from"},
    {"_PR0", "power and wake", "power resources for D0"},
    {"_PR2", "power and wake", "power resources for D2"},
    {"_PR3", "power and wake", "power resources for D3hot"},
    {"_PSC", "power and wake", "current device power state"},
    {"_S0W", "power and wake", "deepest state the device wakes from in S0"},
    {"_S3D", "power and wake", "shallowest device state in S3"},
    {"_S4D", "power and wake", "shallowest device state in S4"},
    {"_S3W", "power and wake", "deepest device state that wakes from S3"},
    {"_S4W", "power and wake", "deepest device state that wakes from S4"},
    {"_S0_", "power and wake", "sleep type values of S0"},
    {"_S3_", "power and wake", "sleep type values of S3"},
    {"_S4_", "power and wake", "sleep type values of S4"},
    {"_S5_", "power and wake", "sleep type values of S5 (soft off)"},
    {"_PSR", "power and wake", "on mains power"},
    {"_PCL", "power and wake", "devices powered by this source"},
    {"_LID", "power and wake", "lid open"},
    // Thermal
    {"_TMP", "thermal", "temperature"},
    {"_PSV", "thermal", "passive cooling temperature"},
    {"_CRT", "thermal", "critical temperature"},
    {"_HOT", "thermal", "hot (sleep) temperature"},
    {"_AC0", "thermal", "first active cooling temperature"},
    {"_AC1", "thermal", "second active cooling temperature"},
    {"_AL0", "thermal", "fans of the first active cooling level"},
    {"_PSL", "thermal", "processors for passive cooling"},
    {"_TC1", "thermal", "passive cooling constant 1"},
    {"_TC2", "thermal", "passive cooling constant 2"},
    {"_TSP", "thermal", "passive sampling period"},
    {"_TZP", "thermal", "polling period"},
    // Battery
    {"_BIF", "battery", "battery information"},
    {"_BIX", "battery", "extended battery information"},
    {"_BST", "battery", "battery status"},
    // Processor
    {"_PSS", "processor", "performance states"},
    {"_PCT", "processor", "performance control registers"},
    {"_PPC", "processor", "performance states available now"},
    {"_PSD", "processor", "performance state dependencies"},
    {"_CST", "processor", "idle states"},
    {"_CSD", "processor", "idle state dependencies"},
    {"_CPC", "processor", "collaborative performance control"},
    {"_PTC", "processor", "throttling control registers"},
    {"_TSS", "processor", "throttling states"},
    {"_TPC", "processor", "throttling states available now"},
    {"_TSD", "processor", "throttling dependencies"},
    {"_PDL", "processor", "lowest performance state"},
    // Video
    {"_DOD", "video", "display outputs"},
    {"_BCL", "video", "brightness levels"},
    {"_BQC", "video", "current brightness"},
    {"_DCS", "video", "display output status"},
    {"_DGS", "video", "display output wanted state"},
    // USB
    {"_UPC", "USB", "port capabilities"},
    {"_PLD", "USB", "physical location of the port"},
};

}  // namespace

// A view of the static table, valid for the whole program.
std::span<const Query> queries() { return kQueries; }

// Builds one interpreter command per line. With callPaths {"\_SB.PCI0"} it gives "All _HID", "All
// _CID" and so on through the table; at _OSC it gives two Evaluate lines for \_SB.PCI0 in place of
// an All line; then the namespace command and "quit".
std::string interpreterScript(const std::vector<std::string>& callPaths) {
    std::string s;
    for (const Query& q : kQueries) {
        // A query with arguments is evaluated on each given path, once per identifier string,
        // rather than asked of every object; with no call paths it adds no command at all.
        if (*q.arguments) {
            for (const auto& path : callPaths) {
                s += "Evaluate " + path + " " + kPciOsc + "\n";
                s += "Evaluate " + path + " " + kPlatformOsc + "\n";
            }
            continue;
        }
        // The other queries use All, which asks every object of that name segment.
        s += std::string("All ") + q.name + "\n";
    }
    // Last, the namespace as the queries left it: every object's path.
    s += std::string(kNamespaceCommand) + "\nquit\n";
    return s;
}

}  // namespace corvane::answers
