/*
 * Fixes the order of the catalogue tables and runs them all with one Engine over one text. Each
 * table sees earlier tables' edits, and a single log collects every table's entries.
 */
#include "repair/pass.h"

#include "repair/catalogue/catalogue.h"

namespace corvane::repair {

const std::vector<Catalogue>& passOrder() {
    using namespace catalogue;
    // Built on first call and kept for the program's life.
    static const std::vector<Catalogue> order = {
        openingRepairs, mutexAndReturns, conditionalBlocks, vendorBlocks, packages,
        descriptorScansAB, operandRepairs, lateFixes, descriptorScansCDE, hidLength,
        wmiBlockReturns, ioPortScan, rootPrefixes, ecVideoReturns, wmiEventReturns,
        nvifAndThermal, oscAndWak, lateRepairs, revisionBlock,
    };
    return order;
}

std::vector<LogEntry> runPass(std::string& text, const std::function<void()>& yield) {
    Engine engine(text, yield);
    for (const Catalogue& table : passOrder()) engine.run(table);
    return engine.log();
}

}  // namespace corvane::repair
