// Helpers for catalogue table tests: run one named row of a table, and check a
// return completion against a hand-written method.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "repair/engine.h"

namespace corvane::repair::testing {

inline const Rule& rowNamed(Catalogue table, std::string_view name) {
    for (const Rule& r : table)
        if (name == r.name) return r;
    ADD_FAILURE() << "no row named " << name;
    static const Rule none{"none", Form::Unconditional, "`\x01\x02`", ""};
    return none;
}

inline std::string applyRow(Catalogue table, std::string_view name, std::string text) {
    Engine e(text);
    e.runRow(rowNamed(table, name));
    return text;
}

inline std::string applyTable(Catalogue table, std::string text) {
    Engine e(text);
    e.run(table);
    return text;
}

// A case of a table test: what it shows, the text before and after.
struct Case {
    const char* what;
    std::string in;
    std::string out;
};

// A DefinitionBlock header with this OEM id and table id.
inline std::string header(const char* oemId, const char* tableId, int revision = 1) {
    return "DefinitionBlock (\"dsdt.aml\", \"DSDT\", " + std::to_string(revision) + ", \"" + oemId + "\", \"" +
           tableId + "\", 0x00000001)\n";
}

// Text pasted back as group text loses its backslashes (the fixtures hold no
// doubled ones).
inline std::string pasted(std::string s) {
    std::erase(s, '\\');
    return s;
}

// A method as written up to its last anchored statement, the closing part that
// follows it, and the text the row must write in place of the closing part.
struct Completion {
    const char* rule;
    std::string before;
    std::string closing;
    std::string tail;
};

// The row turns before + closing into before (as pasted text) + tail, leaves
// the text after the match alone, and does not touch its own result again.
inline void checkCompletion(Catalogue table, const Completion& c) {
    const std::string after = "\n    Method (NEXT, 0, NotSerialized)\n    {\n    }\n}\n";
    const std::string out = applyRow(table, c.rule, c.before + c.closing + after);
    EXPECT_EQ(out, pasted(c.before) + c.tail + after) << c.rule;
    EXPECT_EQ(applyRow(table, c.rule, out), out) << c.rule << " applied to its own result";
}

}  // namespace corvane::repair::testing
