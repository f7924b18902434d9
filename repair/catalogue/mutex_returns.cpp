#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue mutexAndReturns{};

}  // namespace corvane::repair::catalogue
