// A command's options and files, read with Qt's command-line parser. The
// messages for an unknown option or a missing value name the option as the
// user wrote it ("unknown option --bogus", "-o needs a file").
#pragma once

#include <QCommandLineParser>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct ArgumentOption {
    std::vector<const char*> names;  // "o", "output"
    const char* valueNeeds = nullptr;  // "a file", "a folder"; none for a switch
};

class Arguments {
public:
    explicit Arguments(std::initializer_list<ArgumentOption> options);
    // Empty when the arguments fit, else why not.
    std::string parse(const std::vector<std::string>& args);
    bool isSet(const char* name) const;
    std::optional<std::string> value(const char* name) const;
    std::vector<std::string> positional() const;

private:
    const ArgumentOption* find(const std::string& written) const;
    std::vector<ArgumentOption> options_;
    QCommandLineParser parser_;
};
