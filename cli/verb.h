#pragma once

#include "settings/codepage.h"
#include "settings/installation.h"

#include <QStringList>
#include <QTextStream>
#include <optional>
#include <stdexcept>

namespace ivr::cli {

// The global options, given before the verb. Every verb sees the same parsed set.
struct Options
{
    QString home;                     // --home DIR: the program folder
    std::optional<CodePage> codePage; // --codepage 936|950|1252
    QString library;                  // --library NAME: the current library
    QString out;                      // --out FILE
    bool help = false;                // --help
    bool version = false;             // --version
};

// Bad arguments: the message and the usage go to stderr and the tool exits with 2.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What a verb works with: the options, the installation they describe, and UTF-8 streams.
struct Context
{
    Options options;
    Installation installation; // programFolder, languageIndex and currentLibrary from options
    QTextStream& out;
    QTextStream& err;

    CodePage codePage() const { return installation.codePage(); }
};

// One verb of ivrdesk-cli. run gets the arguments after the verb's name and returns the exit
// status; it throws UsageError for bad arguments and ivr::Error when the work fails.
struct Verb
{
    QString name;
    QString synopsis;    // one line per form, without the program name
    QString description; // what it does, for --help
    int (*run)(Context& context, const QStringList& arguments);
};

} // namespace ivr::cli
