/*
 * Makes and describes prompt files through one verb with three actions. runPrompt reads the action
 * from the first operand and passes all arguments on; each action drops that operand and checks
 * the rest for itself. convert and speak both end in an MP3 encoder, with the encoding taken from
 * the installation and the same rule for an output that exists, while info prints a line for each
 * file.
 */
#include "cli/promptverb.h"

#include "audio/mp3encoder.h"
#include "audio/speech.h"
#include "voiceset/promptdescription.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// Returns the path unchanged when it ends in .mp3 in any mix of case, so "A.MP3" passes. It is
// called among the encoder's arguments, so a wrong name is refused before the encoder starts.
QString mp3Output(const QString& path)
{
    if (!path.endsWith(u".mp3"_s, Qt::CaseInsensitive))
        throw UsageError(u"the output file must end in .mp3, not \"%1\""_s.arg(path));
    return path;
}

// The match is exact and in lower case: "EN" is refused like an unknown language.
SpeechVoice voiceArgument(const QString& text)
{
    if (text == u"en"_s)
        return SpeechVoice::English;
    if (text == u"zh"_s)
        return SpeechVoice::Mandarin;
    if (text == u"yue"_s)
        return SpeechVoice::Cantonese;
    throw UsageError(u"--lang takes en, zh or yue, not \"%1\""_s.arg(text));
}

// --force: an existing output file (or link) is replaced, a link never written through.
ExistingFile existingFile(const Arguments& arguments)
{
    return arguments.flag(u"--force"_s) ? ExistingFile::Replace : ExistingFile::Keep;
}

int runConvert(Context& context, const Arguments& given)
{
    // Operand 0 is the action itself: "prompt convert a.wav b.mp3" leaves a.wav and b.mp3 here.
    const QStringList arguments = given.operands.mid(1);
    const ExistingFile existing = existingFile(given);
    // The parser knows options by verb and not by action, so it lets --lang through for all of
    // prompt, and an action that has no use for it must refuse it.
    if (given.has(u"--lang"_s))
        throw UsageError(u"--lang is for prompt speak"_s);
    if (arguments.size() != 2)
        throw UsageError(u"prompt convert needs an input file and an output file"_s);
    convertToMp3(arguments[0], mp3Output(arguments[1]), promptEncoding(context.installation),
                 existing);
    return 0;
}

int runSpeak(Context& context, const Arguments& given)
{
    const QStringList arguments = given.operands.mid(1);
    const ExistingFile existing = existingFile(given);
    // Without --lang the voice follows the installation's language index, so --codepage or the
    // locale decides it.
    const SpeechVoice voice = given.has(u"--lang"_s)
                                  ? voiceArgument(given.value(u"--lang"_s))
                                  : speechVoiceForLanguage(context.installation.languageIndex);
    if (arguments.size() != 2)
        throw UsageError(u"prompt speak needs a text and an output file"_s);
    // The speech comes with a sample rate of its own, which goes to the encoder beside the
    // encoding wanted for the prompt, as the two need not be equal.
    const SpeechAudio speech = synthesizeSpeech(arguments[0], voice);
    encodePcmToMp3(speech.pcm, speech.sampleRate, mp3Output(arguments[1]),
                   promptEncoding(context.installation), existing);
    return 0;
}

// One line per file, as the preview's Content column tells it; 1 when a file cannot be read.
int runInfo(Context& context, const Arguments& given)
{
    const QStringList arguments = given.operands.mid(1);
    // Neither option has a meaning here, but both pass the parser because they belong to the verb
    // as a whole.
    if (given.flag(u"--force"_s) || given.has(u"--lang"_s))
        throw UsageError(u"prompt info takes no option but the files"_s);
    if (arguments.isEmpty())
        throw UsageError(u"prompt info needs at least one file"_s);
    int status = 0;
    for (const QString& path : arguments) {
        const QFileInfo file(path);
        const PromptDescription prompt =
            describePromptFile(context.installation, path, file.fileName());
        // An empty format is replaced by four dashes, one for each of its columns, and the kind
        // goes in front, so the length stays the sixth field even for a file that could not be
        // described.
        QStringList fields = prompt.format.isEmpty() ? QStringList(4, u"-"_s) : prompt.format;
        fields.prepend(prompt.kind.isEmpty() ? u"-"_s : prompt.kind);
        fields << (prompt.durationMs ? u"%1 ms"_s.arg(*prompt.durationMs) : u"-"_s);
        // The warning is a seventh field, left out altogether when there is none.
        if (!prompt.warning.isEmpty())
            fields << prompt.warning;
        context.out << fields.join(u'\t') << '\n';
        // A file that cannot be read does not stop the others: its line is printed like the rest,
        // and only the status remembers it.
        if (!file.isFile() || !file.isReadable())
            status = 1;
    }
    return status;
}

int runPrompt(Context& context, const Arguments& arguments)
{
    // value(0) does not fail when there are no operands, so "prompt" alone gets as far as the
    // error below, which then lists the actions without quoting one.
    const QString action = arguments.operands.value(0);
    if (action == u"convert"_s)
        return runConvert(context, arguments);
    if (action == u"speak"_s)
        return runSpeak(context, arguments);
    if (action == u"info"_s)
        return runInfo(context, arguments);
    throw UsageError(action.isEmpty()
                         ? u"prompt needs convert, speak or info"_s
                         : u"prompt takes convert, speak or info, not \"%1\""_s.arg(action));
}

} // namespace

Verb promptVerb()
{
    return {
        u"prompt"_s,
        u"prompt convert [--force] IN OUT.mp3\n"
        u"prompt speak [--force] [--lang en|zh|yue] TEXT OUT.mp3\n"
        u"prompt info FILE..."_s,
        u"convert: decodes any audio file the installed decoders read (WAV, FLAC, Ogg, MP3...)\n"
        u"and writes it as a mono MP3 prompt. speak: writes TEXT spoken by espeak-ng as a\n"
        u"placeholder prompt, in English, Mandarin (zh) or Cantonese (yue); without --lang in\n"
        u"the language of the interface. Both encode with [Prompt] SampleRate and BitRate of\n"
        u"the global settings file (default 8000 Hz, 32 kbit/s). OUT is written whole or not\n"
        u"at all, and never through a link: an existing OUT (a file or a link, even one that\n"
        u"appears while the prompt is made) is kept and the verb fails, unless --force is\n"
        u"given; then the file or link itself is replaced. An IN that holds or decodes to less\n"
        u"than it states (cut short or overwritten) is refused with how much of it could be read.\n"
        u"info: one line per FILE, tab-separated, as the preview's Content column tells it: kind,\n"
        u"MPEG version and layer, sample rate, channels, bit rate, length in ms (\"-\" where the\n"
        u"file does not say), then the warning when there is one; exit 1 when a FILE cannot be\n"
        u"read."_s,
        {forceOption(u"replace an existing OUT"_s),
         {u"--lang"_s, u"en|zh|yue"_s, ValueKind::Language, u"the voice of speak"_s}},
        {u"convert"_s, u"speak"_s, u"info"_s},
        ValueKind::File,
        &runPrompt};
}

} // namespace ivr::cli
