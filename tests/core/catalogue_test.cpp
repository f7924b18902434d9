// Invariants of the whole catalogue that no single table's tests can see:
// names are unique across the pass, every row compiles, and header guards
// open and close in pairs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "repair/engine.h"
#include "repair/pass.h"

namespace corvane::repair {
namespace {

TEST(Catalogue, RowNamesAreUniqueAcrossThePass) {
    std::set<std::string> seen;
    for (const Catalogue& table : passOrder())
        for (const Rule& row : table) {
            if (row.form == Form::EndGuard) continue;
            EXPECT_TRUE(seen.insert(row.name).second) << "repeated row name: " << row.name;
        }
}

TEST(Catalogue, EveryPatternCompiles) {
    for (const Catalogue& table : passOrder())
        for (const Rule& row : table) {
            if (row.form == Form::Custom || row.form == Form::EndGuard) continue;
            EXPECT_NO_THROW(compiled(row)) << row.name;
        }
}

TEST(Catalogue, HeaderGuardsAreBalanced) {
    for (const Catalogue& table : passOrder()) {
        int open = 0;
        for (const Rule& row : table) {
            if (row.form == Form::Guard) ++open;
            if (row.form == Form::EndGuard) {
                --open;
                ASSERT_GE(open, 0) << "EndGuard without a guard at " << row.name;
            }
        }
        EXPECT_EQ(open, 0) << "a guard left open in the table that ends with " << table.back().name;
    }
}

}  // namespace
}  // namespace corvane::repair
