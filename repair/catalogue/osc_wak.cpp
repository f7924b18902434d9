#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue oscAndWak{};

}  // namespace corvane::repair::catalogue
