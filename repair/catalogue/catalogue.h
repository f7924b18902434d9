// The repair catalogue, as the ordered tables the pass runs.
#pragma once

#include "repair/rule.h"

namespace corvane::repair::catalogue {

// First half, numbered steps 1 to 196.
extern const Catalogue openingRepairs;      // 1-25: opening method repairs, first vendor blocks
extern const Catalogue mutexAndReturns;     // 26-42: mutex time-outs, missing returns
extern const Catalogue conditionalBlocks;   // 43-72: declarations inside OS and EC conditions
extern const Catalogue vendorBlocks;        // 73-91: GBT, LENOVO, 308F0, nc75xx
extern const Catalogue packages;            // 92-100: package declarations, IGDS, thermal returns
extern const Catalogue descriptorScansAB;   // 101-102: QWord and DWord lengths
extern const Catalogue operandRepairs;      // 103-157: operands, reserved names, returns
extern const Catalogue lateFixes;           // 158-192: Acquire scan, single statements, ids, header
extern const Catalogue descriptorScansCDE;  // 193-195: DWord, Word and Memory32 lengths
extern const Catalogue hidLength;           // 196: _HID strings cut to seven characters

// Second half.
extern const Catalogue wmiBlockReturns;     // return completions of the WMI block methods
extern const Catalogue ioPortScan;          // IO port descriptors
extern const Catalogue rootPrefixes;        // root prefixes, _Q15, single constructs
extern const Catalogue ecVideoReturns;      // embedded-controller, video and WMI methods
extern const Catalogue wmiEventReturns;     // WMI event, reader and power-source methods
extern const Catalogue nvifAndThermal;      // NVIF scan, thermal and IDE timing methods
extern const Catalogue oscAndWak;           // _OSC rename, ECBR call, _WAK packages
extern const Catalogue lateRepairs;         // late method and statement repairs
extern const Catalogue revisionBlock;       // table-revision block, root _SB prefixes

}  // namespace corvane::repair::catalogue
