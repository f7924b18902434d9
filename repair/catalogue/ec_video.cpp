/*
 * Defines the ecVideoReturns catalogue default-constructed, listing no rows of its own.
 */
#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue ecVideoReturns{};

}  // namespace corvane::repair::catalogue
