#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue nvifAndThermal{};

}  // namespace corvane::repair::catalogue
