// The working files of a run and the three shared file procedures.
#pragma once

#include <string>
#include <string_view>

#include "core/folders.h"

namespace corvane {

// What a run that needs the untouched copy says when the working folder has none.
std::string noUntouchedCopy();

// Thrown when a file the run needs cannot be read or written.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Deletes dsdt.dsl, dsdt.aml, dsdt.orig.aml and dsdt.orig.dsl, in this order;
// absent files are ignored. A missing working folder is created.
void clearWorkingFolder(const Folders& f);

// Reads dsdt.dsl whole, without decoding, then deletes it. Throws FileError
// when it cannot be read.
std::string loadWorkingText(const Folders& f);

// Every CR LF, lone CR or LF becomes one LF; no other byte changes.
std::string withLfLineEnds(std::string_view text);

// Writes `text` with LF line ends to `name` in the working folder, replacing it.
void writeWorkingText(const Folders& f, std::string_view text, const char* name = WorkingFiles::kSource);

// Reads a whole file as bytes; throws FileError, with the system's reason, for
// a file that cannot be read, a folder, or more than `limit` bytes.
std::string readFile(const fs::path& p, std::size_t limit = std::string::npos);
// Creates or replaces a file with these bytes; throws FileError with the
// system's reason (no space left on device, read-only file system, ...).
void writeFile(const fs::path& p, std::string_view bytes);
// Deletes a file; an absent file is not an error.
void removeFile(const fs::path& p);

// The compiler name in `setiasl`, read whole and untrimmed; "iasl64" when the
// file is missing or empty.
std::string readCompilerSetting(const Folders& f);
// Stores the name alone, without a line end.
void writeCompilerSetting(const Folders& f, std::string_view name);

}  // namespace corvane
