#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue ioPortScan{};

}  // namespace corvane::repair::catalogue
