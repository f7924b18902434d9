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
        // The ASL copy wins: when dsdt.orig.dsl exists, its text is returned as it stands and the
        // compiled copy is never looked at. Passing `ec` makes a failed check count as "no such
        // file" instead of throwing.
        if (fs::is_regular_file(f.files().untouchedSource(), ec)) {
            s.text = readFile(f.files().untouchedSource());
            s.found = true;
            return s;
        }
        if (!fs::is_regular_file(f.files().untouchedTable(), ec)) {
            s.error = noUntouchedCopy();
            return s;
        }
        // The scratch folder is deleted with everything in it when `scratch` goes out of scope, so
        // the disassembler's dsdt.dsl never lands in the working folder.
        QTemporaryDir scratch;
        if (!scratch.isValid()) {
            s.error = "No scratch folder could be made to disassemble the table again.";
            return s;
        }
        const fs::path dir = QFile::encodeName(scratch.path()).toStdString();
        const WorkingFiles scratchFiles(dir);
        fs::copy_file(f.files().untouchedTable(), scratchFiles.table());
        RunResult r = runProgram(compilerPath(f, iaslbin), {"-d", scratchFiles.table().string()}, dir,
                                 disassemblerSeconds(std::size_t(fs::file_size(scratchFiles.table()))));
        // A nonzero exit and a missing source file both count as failure, and the disassembler's
        // output goes into the error.
        if (r.exitStatus != 0 || !fs::is_regular_file(scratchFiles.source(), ec)) {
            s.error = "The untouched table could not be disassembled again:\n" + r.output;
            return s;
        }
        s.text = readFile(scratchFiles.source());
        s.found = true;
    } catch (const std::exception& e) {
        s.error = e.what();
    }
    return s;
}

}  // namespace corvane
