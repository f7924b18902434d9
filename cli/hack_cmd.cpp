#include <iostream>

#include "cli/commands.h"

int cmdHack(std::vector<std::string>) {
    std::cerr << "corvane-cli: hack is not available yet\n";
    return 2;
}
