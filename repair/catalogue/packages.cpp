#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue packages{};

}  // namespace corvane::repair::catalogue
