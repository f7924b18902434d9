#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue conditionalBlocks{};

}  // namespace corvane::repair::catalogue
