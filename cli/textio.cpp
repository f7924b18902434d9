/*
 * Reads the command's input and writes its outputs, with "-" standing for standard input or
 * output. Each function reports a file error on standard error and returns false, so no FileError
 * leaves this file.
 */
#include <iostream>
#include <iterator>

#include "core/acpitable.h"
#include "core/outputs.h"
#include "core/workfiles.h"
#include "cli/commands.h"

using namespace corvane;

bool readInput(const std::string& name, std::string& out) {
    try {
        // No table's source comes near the limit; an endless input stops there.
        out = readFile(name == "-" ? "/dev/stdin" : name, kLargestTable);
        return true;
    } catch (const FileError& e) {
        std::cerr << "corvane-cli: " << e.what() << "\n";
        return false;
    }
}

bool writeOutput(const std::string& name, const std::string& text) {
    // Text gets LF line ends whether it goes to a file or to standard output.
    std::string lf = withLfLineEnds(text);
    if (name == "-") {
        std::cout.write(lf.data(), static_cast<std::streamsize>(lf.size()));
        std::cout.flush();
        return static_cast<bool>(std::cout);
    }
    try {
        saveFile(name, lf);
        return true;
    } catch (const FileError& e) {
        std::cerr << "corvane-cli: " << e.what() << "\n";
        return false;
    }
}

void printCompileReport(std::ostream& out, const CompileOutcome& o) {
    out << o.report;
    // A report that lacks a final newline gets one, so whatever is printed next starts on its own
    // line.
    if (!o.report.empty() && o.report.back() != '\n') out << "\n";
    if (!o.notice.empty()) std::cerr << "corvane-cli: " << o.notice << "\n";
}
