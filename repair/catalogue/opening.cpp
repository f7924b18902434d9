#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue openingRepairs{};

}  // namespace corvane::repair::catalogue
