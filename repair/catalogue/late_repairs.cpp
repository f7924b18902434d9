#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue lateRepairs{};

}  // namespace corvane::repair::catalogue
