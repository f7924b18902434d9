// Reading a command's arguments with Qt's command-line parser, with the
// program's own usage messages.
#include "cli/arguments.h"

#include <QStringList>

#include "core/shownname.h"

Arguments::Arguments(std::initializer_list<ArgumentOption> options) : options_(options) {
    // A single-dash word such as `-output` is read as a long option, not as a bundle of one-letter
    // flags.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const ArgumentOption& o : options_) {
        QStringList names;
        for (const char* n : o.names) names << QString::fromLatin1(n);
        // An option that needs a value gets a value name but an empty description. The usage
        // messages are the program's own.
        parser_.addOption(o.valueNeeds ? QCommandLineOption(names, QString(), QStringLiteral("VALUE"))
                                       : QCommandLineOption(names));
    }
}

const ArgumentOption* Arguments::find(const std::string& written) const {
    // Strips the leading dashes and any `=value`, so `--output=x` is looked up as "output" and
    // `-o` as "o".
    std::string name = written.substr(written.find_first_not_of('-'));
    if (size_t eq = name.find('='); eq != std::string::npos) name.erase(eq);
    for (const ArgumentOption& o : options_)
        for (const char* n : o.names)
            if (name == n) return &o;
    return nullptr;
}

std::string Arguments::parse(const std::vector<std::string>& args) {
    // The program's own messages: an unknown option and a missing value are
    // named as the user wrote them.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") break;
        // A lone "-" (standard input or output) and anything not starting with a dash are
        // positional, so they are skipped here.
        if (a.size() < 2 || a[0] != '-') continue;
        const ArgumentOption* o = find(a);
        if (!o) return "unknown option " + corvane::shownName(a);
        // With `--opt=value` the value is inline. Otherwise the next argument is taken as the
        // value, so `-o -x` accepts "-x" as the file instead of calling it an unknown option.
        if (!o->valueNeeds || a.find('=') != std::string::npos) continue;
        if (i + 1 >= args.size()) return a + " needs " + o->valueNeeds;
        ++i;  // the value, whatever it looks like
    }
    // Qt's parser expects the program name first, so one is put in front.
    QStringList list{QStringLiteral("corvane-cli")};
    for (const std::string& a : args) list << QString::fromLocal8Bit(a.data(), qsizetype(a.size()));
    // Reached only after the pre-scan accepted every option. Qt's own message then covers what the
    // pre-scan lets through, such as `--log=x` given to a switch.
    if (!parser_.parse(list)) return parser_.errorText().toStdString();
    return {};
}

bool Arguments::isSet(const char* name) const { return parser_.isSet(QString::fromLatin1(name)); }

std::optional<std::string> Arguments::value(const char* name) const {
    if (!parser_.isSet(QString::fromLatin1(name))) return std::nullopt;
    return parser_.value(QString::fromLatin1(name)).toLocal8Bit().toStdString();
}

std::vector<std::string> Arguments::positional() const {
    std::vector<std::string> out;
    for (const QString& p : parser_.positionalArguments()) out.push_back(p.toLocal8Bit().toStdString());
    return out;
}
