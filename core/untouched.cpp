// Reading back the untouched copy of the input (see untouched.h).
#include "core/untouched.h"

#include <QFile>
#include <QTemporaryDir>

#include "core/compiler.h"
#include "core/runner.h"
#include "core/workfiles.h"

namespace corvane {

UntouchedSource loadUntouchedSource(const Folders& f, const std::string& iaslbin) {
    UntouchedSource s;
    std::error_code ec;
    try {
        if (fs::is_regular_file(f.work("dsdt.orig.dsl"), ec)) {
            s.text = readFile(f.work("dsdt.orig.dsl"));
            s.found = true;
            return s;
        }
        if (!fs::is_regular_file(f.work("dsdt.orig.aml"), ec)) {
            s.error = "There is no untouched copy of the table (dsdt.orig.aml or dsdt.orig.dsl) in the working folder.";
            return s;
        }
        QTemporaryDir scratch;
        if (!scratch.isValid()) {
            s.error = "No scratch folder could be made to disassemble the table again.";
            return s;
        }
        const fs::path dir = QFile::encodeName(scratch.path()).toStdString();
        fs::copy_file(f.work("dsdt.orig.aml"), dir / "dsdt.aml");
        RunResult r = runProgram(compilerPath(f, iaslbin), {"-d", "./dsdt.aml"}, dir);
        if (r.exitStatus != 0 || !fs::is_regular_file(dir / "dsdt.dsl", ec)) {
            s.error = "The untouched table could not be disassembled again:\n" + r.output;
            return s;
        }
        s.text = readFile(dir / "dsdt.dsl");
        s.found = true;
    } catch (const std::exception& e) {
        s.error = e.what();
    }
    return s;
}

}  // namespace corvane
