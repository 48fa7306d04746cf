/*
 * Rehearses a phone call from the command line and prints what the caller meets at each step. The
 * arguments are checked first, then a CallScript is made from either a library or a voice file
 * set. One CallRehearsal runs on that script: it is started at a root menu and then fed the keys
 * in order, gathering the steps that are printed. Failures leave as exceptions, and the MP3 is
 * written last, once the call has taken every key.
 */
#include "cli/callverb.h"

#include "audio/mp3encoding.h"
#include "cli/planlibrary.h"
#include "editor/callaudio.h"
#include "settings/error.h"
#include "settings/languagetext.h"
#include "settings/settings.h"
#include "voiceset/callscripts.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// An empty set means the call runs on a library, an empty root means the script's first root, and
// an empty audio means no MP3. parseArguments lets model through only together with set, and
// Replace only together with audio.
struct CallArguments
{
    QString set;
    QString root;
    QString audio;
    ExistingFile existing = ExistingFile::Keep;
    std::optional<int> model;
    QStringList keys;
};

// "1,2,-,205": keys, "-" for dialling nothing, several digits for an extension number.
QStringList parseKeys(const QString& text)
{
    // split keeps empty parts, so "1,,2" yields an empty key, which is refused below.
    const QStringList keys = text.split(u',');
    for (const QString& key : keys) {
        // The test for empty is needed because all_of is true for an empty range. The comparison
        // takes ASCII digits only, and a blank after a comma is refused as well.
        const bool digits = !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        });
        if (!digits && key != u"-"_s)
            throw UsageError(u"\"%1\" in KEYS is no key: give digits, or - for dialling nothing, "
                             u"separated by commas"_s.arg(key));
    }
    return keys;
}

// Runs before a library or set is opened, so a mistake in the command line is reported without
// reading either.
CallArguments parseArguments(const Context& context, const Arguments& arguments)
{
    CallArguments parsed;
    parsed.existing = arguments.flag(u"--force"_s) ? ExistingFile::Replace : ExistingFile::Keep;
    parsed.set = arguments.value(u"--set"_s);
    parsed.root = arguments.value(u"--root"_s);
    parsed.audio = arguments.value(u"--audio"_s);
    if (!parsed.audio.isEmpty() && !parsed.audio.endsWith(u".mp3"_s, Qt::CaseInsensitive))
        throw UsageError(u"the --audio file must end in .mp3, not \"%1\""_s.arg(parsed.audio));
    parsed.model = modelArgument(arguments);
    // KEYS has to be one word: "call 1 2" is refused and names "2".
    if (arguments.operands.size() > 1)
        throw UsageError(u"unexpected argument \"%1\""_s.arg(arguments.operands[1]));
    if (arguments.operands.isEmpty())
        throw UsageError(u"call needs the keys the caller dials, such as 1,2,-,205"_s);
    parsed.keys = parseKeys(arguments.operands.first());
    if (!context.options.library.isEmpty() && !parsed.set.isEmpty())
        throw UsageError(u"call takes --library or --set, not both"_s);
    if (parsed.model && parsed.set.isEmpty())
        throw UsageError(u"--model is for a voice file set (--set)"_s);
    if (parsed.existing == ExistingFile::Replace && parsed.audio.isEmpty())
        throw UsageError(u"--force is for the --audio file"_s);
    return parsed;
}

// A step whose file Make cannot write carries the problem in a seventh column.
QString line(const CallStep& step)
{
    // These six columns are in every line, in this order, so a reader can split at the tabs and
    // take a seventh field as the sign of a problem.
    QStringList columns{QString::number(step.atMs),     step.menuPath, heardName(step.heard),
                        QString::number(step.lengthMs), step.next,     step.fileName};
    if (!step.problem.isEmpty())
        columns << u"problem: "_s + step.problem;
    return columns.join(u'\t');
}

int runCall(Context& context, const Arguments& arguments)
{
    const CallArguments parsed = parseArguments(context, arguments);
    // The command line speaks English whatever the language of the installation.
    context.installation.languageIndex = 0;
    CallScript script;
    if (parsed.set.isEmpty()) {
        // Kept as a statement of its own: C++ leaves the order in which a call's arguments are
        // evaluated open, and Settings is to be built from the context as chooseLibrary leaves it.
        const int libraryType = chooseLibrary(context);
        script = libraryCallScript(Settings(context.installation), libraryType);
    } else {
        script = voiceSetCallScript(context.installation, parsed.set, parsed.model);
    }
    // Has to come before roots.first() below, which needs a list that is not empty.
    if (script.roots.isEmpty())
        throw Error(u"There is no menu to call."_s);
    // What check says first: the call is rehearsed on a library Make cannot write as it is.
    for (const QString& problem : std::as_const(script.problems))
        context.err << u"problem: "_s << problem << '\n';

    CallRehearsal call(script);
    LanguageText problem;
    if (!call.start(parsed.root.isEmpty() ? script.roots.first() : parsed.root, &problem))
        throw LanguageError(problem);
    // Counted by index because the error gives the position from 1. With 1,2,-,205 the calls are
    // dial 1, dial 2, dialNothing and dial 205; if the last is refused, the message says Item 4.
    for (qsizetype i = 0; i < parsed.keys.size(); ++i) {
        const QString& key = parsed.keys[i];
        if (key == u"-"_s ? call.dialNothing(&problem) : call.dial(key, &problem))
            continue;
        // What the caller heard up to the refused key tells where the call went.
        for (const CallStep& step : call.steps())
            context.out << line(step) << '\n';
        // The number fills %1 first; key and reason then go in together, so a percent sign in the
        // key or the reason is not taken for a place marker.
        throw Error(u"Item %1 of KEYS (\"%2\") could not be dialled: %3"_s.arg(i + 1).arg(
            key, englishText(problem)));
    }
    for (const CallStep& step : call.steps())
        context.out << line(step) << '\n';
    // The lines are handed to context.out before this, so an OUT that cannot be written still
    // leaves the whole rehearsal printed.
    if (!parsed.audio.isEmpty())
        writeCallAudio(call.steps(), parsed.audio, promptEncoding(context.installation),
                       parsed.existing);
    return 0;
}

} // namespace

// The option names here must match the ones parseArguments asks for. Their kinds also drive the
// bash completion: --set offers folders, while --root and KEYS offer nothing.
Verb callVerb()
{
    return {
        u"call"_s,
        u"call [--library NAME | --set FOLDER [--model N]]\n"
        u"     [--root ROOT] [--audio OUT.mp3 [--force]] KEYS"_s,
        u"Rehearses a call: it arrives at ROOT (the first root menu when not given), the\n"
        u"caller dials KEYS, a comma list such as 1,2,-,205 (a key, - for dialling nothing,\n"
        u"several digits for an extension number where the menu takes one). One line per\n"
        u"step, tab-separated: time from the start in ms, the menu path as the tree shows\n"
        u"it, what the caller hears (prompt, built-in or nothing), its length in ms, what\n"
        u"happens next, and the prompt's file name. The call runs on the library (the\n"
        u"current one, or --library NAME) as its Make would write it, or on the voice file\n"
        u"set in FOLDER read as model N (the model whose template reads the most names when\n"
        u"not given); both give the same lines but the file names. --audio also writes what\n"
        u"the caller hears as one MP3, encoded with the prompt settings: the prompts, the key\n"
        u"tones and the waits; an existing OUT is kept and the verb fails, unless --force.\n"
        u"Nothing else is written. When Make cannot write the library, check's problems\n"
        u"go to stderr first, and a step whose file is one of them ends with a seventh\n"
        u"column, \"problem: \" and the problem. Exit 1 for a root that does not exist, a\n"
        u"key the call cannot take (the lines up to that key are printed, then the error\n"
        u"names it) or a library or set that cannot be read."_s,
        {libraryOption(),
         {u"--set"_s, u"FOLDER"_s, ValueKind::Folder, u"rehearse the voice file set in FOLDER"_s},
         modelOption(u"read the set as model N"_s),
         {u"--root"_s, u"ROOT"_s, ValueKind::Text, u"the root menu the call arrives at"_s},
         {u"--audio"_s, u"OUT.mp3"_s, ValueKind::File, u"write what the caller hears as one MP3"_s},
         forceOption(u"replace an existing OUT.mp3"_s)},
        {},
        ValueKind::None,
        &runCall};
}

} // namespace ivr::cli
