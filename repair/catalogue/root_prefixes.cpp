#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue rootPrefixes{};

}  // namespace corvane::repair::catalogue
