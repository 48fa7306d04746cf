/*
 * Takes the command line apart and turns the tool's options into an Installation. The parser walks
 * the arguments once, gathering the verb, its operands and the options with their values, and
 * applies the options only at the end, when the verb is known wherever it stood. Its errors are
 * UsageErrors that carry the verb's name when one could be found. The option builders and argument
 * checks further down are shared by the verbs, so that the same option reads the same in each.
 */
#include "cli/options.h"

#include "settings/language.h"
#include "settings/programfolderchoice.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// The number is looked up only when the whole text is one, so "936x" and a number that is no known
// code page end in the same message.
CodePage codePageArgument(const QString& text)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    const auto codePage = isNumber ? codePageFromNumber(number) : std::nullopt;
    if (!codePage)
        throw UsageError(u"--codepage takes 936, 950 or 1252, not \"%1\""_s.arg(text));
    return *codePage;
}

// Gives the language that goes with a code page, since --codepage also picks the language of
// messages: 936 gives 1, 950 gives 2 and 1252 gives 0. Western leaves the switch for the last
// return, which also answers for a value without a case.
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

// Finds an option by its long name or its alias. The result points into the list, so the list must
// outlive it; an empty alias means there is none and is never compared.
const OptionSpec* findOption(const QList<OptionSpec>& options, const QString& name)
{
    for (const OptionSpec& option : options) {
        if (option.name == name || (!option.alias.isEmpty() && option.alias == name))
            return &option;
    }
    return nullptr;
}

// An option is a dash and a letter, or two dashes and a letter: "-5" (a negative value) and
// "-,1" (keys that begin with dialling nothing) are operands.
bool isOption(const QString& argument)
{
    // The letter is expected at index 1 for "-q" and at 2 for "--quiet". The size is tested before
    // at(), so "-", "--" and an empty argument give false without a read past the end.
    const qsizetype letter = argument.startsWith(u"--"_s) ? 2 : 1;
    return argument.size() > letter && argument.startsWith(u'-') && argument.at(letter).isLetter();
}

// Parses a single command line: m_line and m_pending gather the result and are not cleared for a
// second call. It keeps a reference to the verb list, and the CommandLine it returns points into
// that list, so the list must outlive both.
class Parser
{
public:
    Parser(const QList<Verb>& verbs) : m_verbs(verbs) {}

    CommandLine parse(const QStringList& arguments)
    {
        const Verb* named = verbNamedIn(arguments);
        try {
            for (qsizetype i = 0; i < arguments.size(); ++i) {
                const QString& argument = arguments[i];
                if (argument == u"--"_s) {
                    // After "--" nothing is read as an option, but the first operand still names
                    // the verb when none was given yet: "-- plan" runs plan.
                    for (const QString& operand : arguments.sliced(i + 1))
                        takeOperand(operand);
                    break;
                }
                if (!isOption(argument)) {
                    takeOperand(argument);
                    continue;
                }
                // Only long options are split, and at the first "=": "--home=/a=b" has the value
                // "/a=b". A short one is looked up whole, so "-q=1" is an unknown option.
                const qsizetype equals = argument.startsWith(u"--"_s) ? argument.indexOf(u'=') : -1;
                const QString name = equals > 0 ? argument.first(equals) : argument;
                const OptionSpec& option = optionNamed(name);
                std::optional<QString> value;
                if (equals > 0)
                    value = argument.sliced(equals + 1);
                if (option.value.isEmpty()) {
                    // The optional tells a missing value from an empty one, so "--quiet=" is
                    // refused as well.
                    if (value)
                        throw UsageError(u"%1 takes no value"_s.arg(name));
                    m_pending.append({&option, QString()});
                    continue;
                }
                if (!value) {
                    if (i + 1 >= arguments.size())
                        throw UsageError(u"%1 needs a value: %1 %2"_s.arg(name, option.value));
                    // The next argument is the value whatever it looks like: "--home -q" names a
                    // folder "-q". Moving i on keeps the loop from reading it again.
                    value = arguments[++i];
                }
                // Further on an empty text means not given: an empty --home would fall back to the
                // chosen program folder and an empty --library to the catalogue's current library,
                // both without a word.
                if (value->isEmpty())
                    throw UsageError(u"%1 needs a value, not an empty one"_s.arg(name));
                m_pending.append({&option, *value});
            }
            // Options are applied in the order given, so the last --home counts when it is
            // repeated.
            for (const auto& [option, value] : m_pending)
                apply(*option, value);
        } catch (UsageError& error) {
            if (named)
                error.setVerb(named->name);
            throw;
        }
        return m_line;
    }

private:
    // The verb the arguments name, found before they are taken apart so that an error in front
    // of it still points at its help; nullptr when there is none.
    const Verb* verbNamedIn(const QStringList& arguments) const
    {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString& argument = arguments[i];
            // value() does not fail past the end of the list, so "--" may be the last argument.
            if (argument == u"--"_s)
                return findVerbNamed(arguments.value(i + 1));
            if (!isOption(argument))
                return findVerbNamed(argument);
            if (argument.contains(u'='))
                continue;
            // The verb is not known yet, so the options of all verbs are searched. An unknown
            // option is passed over as if it took no value; parse refuses it later, with the
            // verb's name.
            const OptionSpec* option = findOption(toolOptions(), argument);
            for (qsizetype v = 0; !option && v < m_verbs.size(); ++v)
                option = findOption(m_verbs[v].options, argument);
            // Steps over the option's value so that it is not taken for the verb: in "--library
            // make plan" the verb is plan.
            if (option && !option->value.isEmpty())
                ++i;
        }
        return nullptr;
    }

    const Verb* findVerbNamed(const QString& name) const
    {
        for (const Verb& verb : m_verbs) {
            if (verb.name == name)
                return &verb;
        }
        return nullptr;
    }

    // The first operand names the verb and the later ones are handed to it: "new Office" gives the
    // verb new with the operand "Office".
    void takeOperand(const QString& operand)
    {
        if (m_line.verb) {
            m_line.arguments.operands.append(operand);
            return;
        }
        m_line.verb = findVerbNamed(operand);
        if (!m_line.verb)
            throw UsageError(u"unknown verb \"%1\""_s.arg(operand));
    }

    // The option of the tool or of the verb; before the verb, that of any verb, checked against
    // the verb once it is known.
    const OptionSpec& optionNamed(const QString& name)
    {
        if (const OptionSpec* option = findOption(toolOptions(), name))
            return *option;
        // The verb's own options come before those of all verbs, since verbs may share a name:
        // make and prompt each have a --force with its own help.
        if (m_line.verb) {
            if (const OptionSpec* option = findOption(m_line.verb->options, name))
                return *option;
        }
        for (const Verb& verb : m_verbs) {
            if (const OptionSpec* option = findOption(verb.options, name)) {
                // The option belongs to other verbs only. With the verb known that is an error at
                // once; before it, the first match merely tells whether a value follows, so
                // options of the same name must agree among the verbs on taking one.
                if (m_line.verb)
                    throw UsageError(u"%1 takes no option %2"_s.arg(m_line.verb->name, name));
                return *option;
            }
        }
        if (name == u"-v"_s)
            throw UsageError(u"unknown option -v (-V or --version prints the version)"_s);
        throw UsageError(u"unknown option %1"_s.arg(name));
    }

    // Compares the name in the option's description and not what was typed, so "-q" arrives here
    // as "--quiet".
    void apply(const OptionSpec& option, const QString& value)
    {
        Options& options = m_line.options;
        if (option.name == u"--help"_s)
            options.help = true;
        else if (option.name == u"--version"_s)
            options.version = true;
        else if (option.name == u"--quiet"_s)
            options.quiet = true;
        else if (option.name == u"--home"_s)
            options.home = value;
        else if (option.name == u"--codepage"_s)
            options.codePage = codePageArgument(value);
        else
            applyVerbOption(option, value);
    }

    void applyVerbOption(const OptionSpec& option, const QString& value)
    {
        const Verb* verb = m_line.verb;
        // The option is looked up again by name because one given before the verb may carry the
        // description of another verb.
        if (!verb || !findOption(verb->options, option.name)) {
            // Help asked for says more than the refusal would.
            if (m_line.options.help)
                return;
            if (!verb)
                throw UsageError(
                    u"%1 is an option of a verb, and no verb was given"_s.arg(option.name));
            throw UsageError(u"%1 takes no option %2"_s.arg(verb->name, option.name));
        }
        if (option.value.isEmpty())
            m_line.arguments.flags.insert(option.name);
        else
            m_line.arguments.values.insert(option.name, value);
        // The library is kept twice: among the verb's values and in the tool's options, where
        // installationFor and chooseLibrary read it.
        if (option.name == u"--library"_s)
            m_line.options.library = value;
    }

    const QList<Verb>& m_verbs;
    CommandLine m_line;
    // The options met so far, each with its value or an empty text when it takes none, held back
    // until the verb is known.
    QList<std::pair<const OptionSpec*, QString>> m_pending;
};

} // namespace

CommandLine parseCommandLine(const QStringList& arguments, const QList<Verb>& verbs)
{
    return Parser(verbs).parse(arguments);
}

const QList<OptionSpec>& toolOptions()
{
    // Built once and kept until the program ends, since the parser holds pointers into this list.
    static const QList<OptionSpec> options = {
        {u"--home"_s, u"DIR"_s, ValueKind::Folder, u"the program folder (see FILES below)"_s},
        {u"--codepage"_s, u"936|950|1252"_s, ValueKind::CodePage,
         u"code page of settings files without a record of\n"
         u"their own (default: that of the locale's\n"
         u"language); also picks the language of messages"_s},
        {u"--quiet"_s, QString(), ValueKind::None, u"print errors only"_s, u"-q"_s},
        {u"--help"_s, QString(), ValueKind::None, u"this text, or the verb's help after a verb"_s,
         u"-h"_s},
        {u"--version"_s, QString(), ValueKind::None,
         u"the program's version, copyright and licence"_s, u"-V"_s},
    };
    return options;
}

OptionSpec libraryOption()
{
    return {u"--library"_s, u"NAME"_s, ValueKind::Library,
            u"the voice library (default: the current one)"_s};
}

OptionSpec forceOption(const QString& help)
{
    return {u"--force"_s, QString(), ValueKind::None, help};
}

OptionSpec modelOption(const QString& help)
{
    return {u"--model"_s, u"N"_s, ValueKind::Text, help};
}

// Gives nullopt when --model is absent, so that 0 stays a model index like the others. Text that
// is not a whole number is a usage error; the range is left to the code that uses the index.
std::optional<int> modelArgument(const Arguments& arguments)
{
    if (!arguments.has(u"--model"_s))
        return std::nullopt;
    bool isNumber = false;
    const int model = arguments.value(u"--model"_s).toInt(&isNumber);
    if (!isNumber)
        throw UsageError(
            u"--model needs a model index, not \"%1\""_s.arg(arguments.value(u"--model"_s)));
    return model;
}

// For verbs that work without operands; the message names the first one given.
void refuseOperands(const Arguments& arguments)
{
    if (!arguments.operands.isEmpty())
        throw UsageError(u"unexpected argument \"%1\""_s.arg(arguments.operands.first()));
}

Installation installationFor(const Options& options, const QString& executableFolder,
                             DeliveryNotes* notes)
{
    // With --home given, chooseProgramFolder is not called and notes stays as the caller passed
    // it.
    Installation installation;
    // Absolute and without "." or "..", so "--home ." passes every check for a full path;
    // also without a trailing separator.
    installation.programFolder =
        QDir(options.home.isEmpty() ? chooseProgramFolder(executableFolder, notes) : options.home)
            .absolutePath();
    // A given code page wins over the locale: "--codepage 950" gives language 2 on every system.
    installation.languageIndex =
        options.codePage ? languageIndexOf(*options.codePage) : DetectLanguage(systemLocaleId());
    // This may be empty; chooseLibrary then puts in the current library of the catalogue.
    installation.currentLibrary = options.library;
    return installation;
}

} // namespace ivr::cli
