/*
 * Defines the pass table wmiEventReturns as a value-initialised Catalogue with no rows listed
 * here.
 */
#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue wmiEventReturns{};

}  // namespace corvane::repair::catalogue
