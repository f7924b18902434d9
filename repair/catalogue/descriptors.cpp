#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue descriptorScansAB{};
const Catalogue descriptorScansCDE{};

}  // namespace corvane::repair::catalogue
