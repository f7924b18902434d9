// The repair pass: the whole catalogue, in order, on one working text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "repair/engine.h"
#include "repair/rule.h"

namespace corvane::repair {

// The catalogue's tables in the order the pass runs them.
const std::vector<Catalogue>& passOrder();

// Runs the pass on `text`. `yield` is called once per visited scan match (the
// desktop program processes pending events there). Returns the log: one entry
// per rule that changed the text, and notes of rules skipped on a match limit.
std::vector<LogEntry> runPass(std::string& text, const std::function<void()>& yield = {});

}  // namespace corvane::repair
