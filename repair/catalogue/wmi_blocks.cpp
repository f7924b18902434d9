#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue wmiBlockReturns{};

}  // namespace corvane::repair::catalogue
