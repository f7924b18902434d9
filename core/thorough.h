// The thorough path's stages of a run (see pipeline.h): from a machine's tables
// to a text that compiles, as far as the program knows how:
//   1. disassembly with the machine's SSDTs and inferred argument counts;
//   2. the catalogue under the guard (a repair that adds errors is withdrawn);
//   3. rounds of repairs read from the compiler's report.
// A stage that cannot go on ends the run as not compiled, saying why
// (RunOutcome::repairFailure); what the earlier stages did stays reported.
#pragma once

namespace corvane {

struct RunState;

void machineDisassembly(RunState& s);
void guardedCatalogue(RunState& s);
void compilerGuidedRepairs(RunState& s);

}  // namespace corvane
