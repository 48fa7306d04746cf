#pragma once

#include "settings/codepage.h"
#include "settings/installation.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <optional>
#include <stdexcept>

namespace ivr::cli {

// The options every verb takes, before or after it.
struct Options
{
    QString home;                     // --home DIR: the program folder
    std::optional<CodePage> codePage; // --codepage 936|950|1252
    QString library;                  // --library NAME, for the verbs that take it
    bool quiet = false;               // -q: errors only
    bool help = false;                // --help
    bool version = false;             // --version
};

// Bad arguments: one line and a hint at the verb's help go to stderr and the tool exits with 2.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }
    // The verb whose help the hint names, when the error was found after it.
    QString verb() const { return m_verb; }
    void setVerb(const QString& verb) { m_verb = verb; }

private:
    QString m_message;
    QString m_verb;
};

// What the value of an option or an operand is, which tab completion offers.
enum class ValueKind
{
    None,     // a flag, or nothing to offer
    Text,     // anything: nothing to offer
    File,     // an existing file
    Folder,   // a folder
    Library,  // a library of the catalogue
    CodePage, // 936, 950 or 1252
    Language, // en, zh or yue
    Verb,     // a verb of this tool
};

// One option of a verb, or of the tool: parsing, help and completion all read it from here.
struct OptionSpec
{
    QString name;  // "--library"
    QString value; // what the help names its value ("NAME"); empty for a flag
    ValueKind kind = ValueKind::None;
    QString help;       // one line, at most 52 columns
    QString alias = {}; // a one-letter spelling ("-q"), or empty
};

// The options and operands given to a verb, wherever they stood on the command line.
struct Arguments
{
    QStringList operands;
    QHash<QString, QString> values; // valued options by name; the last one given counts
    QSet<QString> flags;

    bool flag(const QString& name) const { return flags.contains(name); }
    bool has(const QString& name) const { return values.contains(name); }
    QString value(const QString& name) const { return values.value(name); }
};

// What a verb works with: the options, the installation they describe, and UTF-8 streams.
struct Context
{
    Options options;
    Installation installation; // programFolder, languageIndex and currentLibrary from options
    QTextStream& out;          // a stream that drops everything under -q
    QTextStream& err;

    CodePage codePage() const { return installation.codePage(); }
};

// One verb of ivrdesk-cli. run gets what was given besides the tool's own options and returns
// the exit status; it throws UsageError for bad arguments and ivr::Error when the work fails.
struct Verb
{
    QString name;
    QString synopsis;    // one line per form, without the program name
    QString description; // what it does, for --help: lines of at most 74 columns
    QList<OptionSpec> options = {};
    QStringList actions = {};             // the words that follow the verb (ini: get, set)
    ValueKind operands = ValueKind::None; // what its other operands are, for completion
    int (*run)(Context& context, const Arguments& arguments) = nullptr;
};

// The options several verbs share, with one wording.
OptionSpec libraryOption();
OptionSpec forceOption(const QString& help);
OptionSpec modelOption(const QString& help);

// The value of --model, a model index; throws UsageError for one that is no number.
std::optional<int> modelArgument(const Arguments& arguments);

// Throws UsageError for an operand given to a verb that takes none.
void refuseOperands(const Arguments& arguments);

} // namespace ivr::cli
