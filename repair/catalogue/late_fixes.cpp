#include "repair/catalogue/catalogue.h"

namespace corvane::repair::catalogue {

const Catalogue lateFixes{};
const Catalogue hidLength{};

}  // namespace corvane::repair::catalogue
