/*
 * Builds the help, version and hint texts of the tool as strings; printing them is left to the
 * caller. The tool's help joins fixed paragraphs with blocks generated from the verb table, and a
 * verb's help is made from its one table entry. Both pass descriptions through wrapped and option
 * lists through optionLines, so the two differ in indentation and width but not in content.
 */
#include "cli/helptext.h"

#include "cli/options.h"
#include "settings/programversion.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// Width of the option name column, counted from the indent: the help of every option starts 24
// characters after it.
constexpr qsizetype optionColumn = 24;

// Puts the indent before each line and ends the text with a newline: "a\nb" with two blanks
// becomes "  a\n  b\n". The text is copied first because replace works in place. A text that
// already ends in a newline would gain a line of blanks.
QString indented(const QString& text, const QString& indent)
{
    return indent + QString(text).replace(u"\n"_s, u"\n"_s + indent) + u'\n';
}

// The text filled into lines of at most width columns, paragraph by paragraph (a blank line
// between them), so a description reads the same at every indentation.
QString wrapped(const QString& text, qsizetype width)
{
    // Only a blank line survives as a break. Single newlines count as white space below, so the
    // line breaks typed into a verb's description do not show.
    QStringList paragraphs;
    for (const QString& paragraph : text.split(u"\n\n"_s)) {
        QString lines;
        qsizetype lineLength = 0;
        for (const QString& word :
             paragraph.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
            // The 1 is the blank before the word. At width 80, a line of 74 characters still takes
            // a word of 5 (74 + 1 + 5 = 80), while one of 6 starts a new line. The test for a
            // non-empty line keeps a word longer than the width from leaving an empty line before
            // it; such a word is not cut.
            if (lineLength > 0 && lineLength + 1 + word.size() > width) {
                lines += u'\n';
                lineLength = 0;
            } else if (lineLength > 0) {
                lines += u' ';
                ++lineLength;
            }
            lines += word;
            lineLength += word.size();
        }
        paragraphs.append(lines);
    }
    return paragraphs.join(u"\n\n"_s);
}

// Lays out options as two columns, alias, name and value on the left and the help on the right.
QString optionLines(const QList<OptionSpec>& options, const QString& indent)
{
    QString text;
    for (const OptionSpec& option : options) {
        QString head = option.name;
        if (!option.value.isEmpty())
            head += u' ' + option.value;
        if (!option.alias.isEmpty())
            head = option.alias + u", "_s + head;
        const QString gap(optionColumn, u' ');
        text += indent + head;
        // At least one blank must part the columns. A head of 14 characters such as "--out
        // FILE.svg" is padded with 10 blanks and one of 23 with a single blank; from 24 on, the
        // help moves to the next line, which also keeps the padding count from going negative.
        if (head.size() + 1 > optionColumn)
            text += u'\n' + indent + gap;
        else
            text += QString(optionColumn - head.size(), u' ');
        // Unlike descriptions, option help is not wrapped: its own newlines are kept and the lines
        // after them are moved under the help column. Whoever writes a help text must break it to
        // fit.
        text += QString(option.help).replace(u"\n"_s, u"\n"_s + indent + gap) + u'\n';
    }
    return text;
}

// This text and the two after it are printed as they stand, without wrapping, so their lines must
// be kept within 80 columns by hand.
const QString intro =
    u"ivrdesk-cli: the voice-menu tool of ivrdesk without windows.\n"
    u"It does from scripts and a terminal what the windows of ivrdesk do: it keeps the\n"
    u"named voice libraries of the catalogue, reads and writes their settings, makes\n"
    u"placeholder prompts, checks a library, rehearses a call, and makes the voice\n"
    u"file set (the folder of MP3 files a small telephone exchange reads its voice\n"
    u"menu from) exactly as the editor's Make does. Looking never writes: only make,\n"
    u"ini set, prompt, export, import, import-archive and restore write files.\n"
    u"Arguments and output are UTF-8.\n"_s;

const QString conventions =
    u"Options may stand before or after the verb, as --name VALUE or --name=VALUE; an\n"
    u"empty value is refused. -- ends the options, so what follows is taken as it is.\n"
    u"\"ivrdesk-cli help VERB\" or \"ivrdesk-cli VERB --help\" prints the help of one\n"
    u"verb.\n"
    u"Errors go to standard error, prefixed \"ivrdesk-cli: \".\n"_s;

// The exit statuses are stated here by hand and have to agree with what the verbs return, such as
// the 1 of diff when it finds differences.
const QString trailer =
    u"Exit status:\n"
    u"  0  done (for check and diff: nothing to report)\n"
    u"  1  the work failed, or check or diff found something; the message says what\n"
    u"  2  bad arguments: one line says what, and where the help is\n"
    u"\n"
    u"Files:\n"
    u"  The program folder holds the catalogue (config/kvt.mdb), the voice libraries\n"
    u"  (one folder each, with its settings file config.ini), the templates, the\n"
    u"  language files and the tones. It is --home DIR when given; else the folder\n"
    u"  of this program when that is a writable program folder (a portable copy);\n"
    u"  else the user's own, $XDG_DATA_HOME/ivrdesk, made from the installed data in\n"
    u"  /usr/share/ivrdesk on the first start. Make writes a library's set into its\n"
    u"  output folder ([FilePath] des of its settings file; for a new library its\n"
    u"  own RAZUDUZU folder, for a multi-segment library ogm/RAZUDUZU) and replaces\n"
    u"  that folder as a whole.\n"
    u"\n"
    u"Environment:\n"
    u"  XDG_DATA_HOME   where the user's program folder is made (~/.local/share\n"
    u"                  when not set)\n"
    u"  LC_ALL, LANG    the language of messages when --codepage is not given\n"
    u"\n"
    u"Examples:\n"
    u"  List the libraries, then check and make the current one:\n"
    u"    ivrdesk-cli libraries\n"
    u"    ivrdesk-cli check && ivrdesk-cli make\n"
    u"  Make a spoken placeholder prompt:\n"
    u"    ivrdesk-cli prompt speak --lang en \"Press one for sales.\" sales.mp3\n"
    u"  Rehearse a call that dials 2, then nothing:\n"
    u"    ivrdesk-cli call --library Shop 2,-\n"
    u"\n"
    u"Reporting bugs:\n"
    u"  maintainers@ivrdesk.org\n"_s;

} // namespace

QString toolHelp(const QList<Verb>& verbs)
{
    QString text = intro + u"\nUsage: ivrdesk-cli [OPTIONS] VERB [ARGUMENTS...]\n\nOptions:\n"_s +
                   optionLines(toolOptions(), u"  "_s) + u'\n' + conventions + u"\nVerbs:\n"_s;
    for (const Verb& verb : verbs) {
        // Six columns go to the indent, so the description is wrapped at 74 to end at column 80.
        text += indented(verb.synopsis, u"  "_s) +
                indented(wrapped(verb.description, 80 - 6), u"      "_s);
        // The extra newline parts the verbs with a blank line, also where a verb has no options
        // and optionLines returns nothing.
        text += optionLines(verb.options, u"      "_s) + u'\n';
    }
    return text + trailer;
}

QString verbHelp(const Verb& verb)
{
    // One form a line; a line that begins with blanks goes on with the form above it.
    QString text;
    // Both prefixes are 19 characters long, so the forms of a verb with several, such as ini get
    // and ini set, line up below each other. An empty text marks the first form.
    for (const QString& line : verb.synopsis.split(u'\n')) {
        if (line.startsWith(u' '))
            text += QString(12, u' ') + line + u'\n';
        else
            text += (text.isEmpty() ? u"Usage: ivrdesk-cli "_s : u"   or: ivrdesk-cli "_s) + line +
                    u'\n';
    }
    text += u'\n' + wrapped(verb.description, 80) + u'\n';
    if (!verb.options.isEmpty())
        text += u"\nOptions:\n"_s + optionLines(verb.options, u"  "_s);
    // These option names are typed in, not taken from toolOptions(), so a change to the tool's
    // options must be repeated here.
    return text + u"\nOptions of every verb: --home DIR, --codepage 936|950|1252, -q, -h, -V\n"
                  u"(see ivrdesk-cli --help).\n"_s;
}

QString versionText()
{
    return u"ivrdesk-cli "_s + programVersion() +
           u"\nCopyright (C) the ivrdesk maintainers.\n"
           u"Licence: proprietary. No licence has been granted for ivrdesk: all rights are\n"
           u"reserved by its maintainers. Ask them before you copy or pass on the program.\n"
           u"Report bugs to <maintainers@ivrdesk.org>.\n"_s;
}

// The hint has no newline at its end. For the verb diff it reads "Try 'ivrdesk-cli diff --help'
// for more."; an empty verb points to the help of the whole tool.
QString usageHint(const QString& verb)
{
    return verb.isEmpty() ? u"Try 'ivrdesk-cli --help' for more."_s
                          : u"Try 'ivrdesk-cli %1 --help' for more."_s.arg(verb);
}

} // namespace ivr::cli
