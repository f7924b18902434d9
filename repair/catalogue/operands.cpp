#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue operandRepairs{};

}  // namespace corvane::repair::catalogue
