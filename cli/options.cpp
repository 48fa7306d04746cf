#include "cli/options.h"

#include "settings/language.h"
#include "settings/programfolderchoice.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

CodePage codePageArgument(const QString& text)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    const auto codePage = isNumber ? codePageFromNumber(number) : std::nullopt;
    if (!codePage)
        throw UsageError(u"--codepage takes 936, 950 or 1252, not \"%1\""_s.arg(text));
    return *codePage;
}

int languageIndexOf(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Gbk:
        return 1;
    case CodePage::Big5:
        return 2;
    case CodePage::Western:
        break;
    }
    return 0;
}

// Applies one option with its value; false when name is no option of ours.
bool applyOption(const QString& name, const QString& value, Options& options)
{
    if (name == u"--home"_s)
        options.home = value;
    else if (name == u"--codepage"_s)
        options.codePage = codePageArgument(value);
    else if (name == u"--library"_s)
        options.library = value;
    else if (name == u"--out"_s)
        options.out = value;
    else
        return false;
    if (value.isEmpty())
        throw UsageError(u"%1 needs a value"_s.arg(name));
    return true;
}

} // namespace

QStringList parseLeadingOptions(const QStringList& arguments, Options& options)
{
    qsizetype index = 0;
    for (; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument == u"--"_s)
            return arguments.mid(index + 1);
        if (!argument.startsWith(u'-') || argument == u"-"_s)
            break;
        if (argument == u"--help"_s || argument == u"-h"_s) {
            options.help = true;
            continue;
        }
        if (argument == u"--version"_s) {
            options.version = true;
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        if (equals > 0) {
            if (!applyOption(argument.first(equals), argument.sliced(equals + 1), options))
                throw UsageError(u"unknown option %1"_s.arg(argument.first(equals)));
            continue;
        }
        if (index + 1 >= arguments.size())
            throw UsageError(u"%1 needs a value"_s.arg(argument));
        if (!applyOption(argument, arguments[index + 1], options))
            throw UsageError(u"unknown option %1"_s.arg(argument));
        ++index;
    }
    return arguments.mid(index);
}

QString optionsHelp()
{
    return u"  --home DIR              program folder (default: the folder of this program when\n"
           u"                          it is a writable program folder, else the user's own,\n"
           u"                          $XDG_DATA_HOME/ivrdesk, made on the first start)\n"
           u"  --codepage 936|950|1252 code page of settings and language files (default: the\n"
           u"                          one of the locale's language); also picks the language\n"
           u"  --library NAME          the voice library to work on\n"
           u"  --out FILE              where a verb writes its result\n"
           u"  --help                  this text\n"
           u"  --version               the program's version\n"_s;
}

Installation installationFor(const Options& options, const QString& executableFolder,
                             DeliveryNotes* notes)
{
    Installation installation;
    // Absolute and without "." or "..", so "--home ." passes every check for a full path;
    // also without a trailing separator.
    installation.programFolder =
        QDir(options.home.isEmpty() ? chooseProgramFolder(executableFolder, notes) : options.home)
            .absolutePath();
    installation.languageIndex =
        options.codePage ? languageIndexOf(*options.codePage) : DetectLanguage(systemLocaleId());
    installation.currentLibrary = options.library;
    return installation;
}

} // namespace ivr::cli
