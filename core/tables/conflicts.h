// SSDTs that conflict: some machines' SSDTs define the same name, and the
// disassembler then writes nothing. The tables that make it fail are left
// out, keeping the largest set that works.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/tables/tablebench.h"
#include "core/tables/tables.h"

namespace corvane {

// At most this many disassembly attempts look for the SSDTs that conflict.
inline constexpr int kMaxConflictAttempts = 16;

// The object a failed disassembly names ("Failure creating named object
// [\_SB.PC00.RP09._S0W], AE_ALREADY_EXISTS"), or empty.
std::string conflictingName(const std::string& output);

// The SSDT of `set` that the name blames: the last one that holds all its
// segments, or none.
std::optional<size_t> blamedSsdt(const std::string& name, const std::vector<size_t>& set, const MachineTables& t);

// Disassembles the DSDT with the SSDTs of `set` in `slot`; while that fails,
// leaves out of `set` (into `leftOut`) the table the report blames, else the
// first whose addition to the tables before it fails, and tries again. An
// empty `set` means every SSDT was left out. There is no search when an
// attempt ran out of time (no conflict does that), nor when `dsdtReadable`
// says the disassembler cannot read the DSDT alone: the failure is returned.
// `dsdtReadable(wait)` waits for that answer when `wait` is set (a failure
// that names no conflict); otherwise it says true while the answer is not in.
TableBench::Attempt disassembleLeavingOut(TableBench& bench, int slot, const MachineTables& t,
                                          std::vector<size_t>& set, std::vector<size_t>& leftOut,
                                          const std::function<bool(bool wait)>& dsdtReadable = {});

}  // namespace corvane
