#include "core/workfiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace corvane {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw FileError("cannot read " + p.string() + ": " + std::strerror(errno));
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw FileError("cannot read " + p.string());
    return std::move(ss).str();
}

void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) throw FileError("cannot write " + p.string() + ": " + std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw FileError("cannot write " + p.string());
}

void removeFile(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

void clearWorkingFolder(const Folders& f) {
    std::error_code ec;
    fs::create_directories(f.working, ec);
    for (const char* name : {"dsdt.dsl", "dsdt.aml", "dsdt.orig.aml", "dsdt.orig.dsl"}) removeFile(f.work(name));
}

std::string loadWorkingText(const Folders& f) {
    std::string text = readFile(f.work("dsdt.dsl"));
    removeFile(f.work("dsdt.dsl"));
    return text;
}

std::string withLfLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void writeWorkingText(const Folders& f, std::string_view text, const char* name) {
    std::error_code ec;
    fs::create_directories(f.working, ec);
    writeFile(f.work(name), withLfLineEnds(text));
}

std::string readCompilerSetting(const Folders& f) {
    try {
        std::string name = readFile(f.resource("setiasl"));
        if (!name.empty()) return name;
    } catch (const FileError&) {
    }
    return "iasl64";
}

void writeCompilerSetting(const Folders& f, std::string_view name) { writeFile(f.resource("setiasl"), name); }

}  // namespace corvane
