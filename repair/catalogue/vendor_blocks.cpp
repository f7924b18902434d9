#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue vendorBlocks{};

}  // namespace corvane::repair::catalogue
