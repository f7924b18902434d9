// The questions put to the interpreter: a fixed table of the objects an
// operating system reads as data, each asked of every object of its name.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace corvane::answers {

struct Query {
    const char* name;         // the object's name segment, as the interpreter writes it (four characters)
    const char* group;        // identity, presence and resources, buses, ...
    const char* description;  // what the operating system learns from it
    // Arguments of the one call that takes some, written as the interpreter's
    // command line reads them; empty for the objects read without arguments.
    const char* arguments = "";
};

// The queries in the order they are asked.
std::span<const Query> queries();

// The interpreter's command that lists the path of every object in the
// namespace: each of the firmware's objects is a query too, whether the table
// still has it (a driver looks objects up by their paths).
inline constexpr const char* kNamespaceCommand = "Paths";
// The query name of those answers, and the prefix of their keys.
inline constexpr const char* kObjectQuery = "object";

// The interpreter's commands for the whole table: every object of each query's
// name, the calls with arguments at each of `callPaths` (the _OSC methods, as
// full paths), then the namespace's paths. Each command is one line, well
// below the length the interpreter reads, and the script ends by quitting.
std::string interpreterScript(const std::vector<std::string>& callPaths);

}  // namespace corvane::answers
