#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue revisionBlock{};

}  // namespace corvane::repair::catalogue
