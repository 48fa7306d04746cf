/*
 * Makes a new library from a folder of voice files and reports the outcome. The verb checks its
 * arguments and hands them to importVoiceSet; printImportReport then prints the report and turns
 * it into the exit status. That second half is public so that another verb making a library from a
 * set can print the same report.
 */
#include "cli/importverb.h"

#include "cli/differenceline.h"
#include "voiceset/voicesetimport.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// The command line speaks English whatever the language of the installation, so its notes are
// those of the English language file.
void printNotes(const Context& context, const QString& heading, const QList<DecodeNote>& notes)
{
    // Without notes the heading is left out too.
    if (notes.isEmpty())
        return;
    // The language is changed in a copy, so the installation held by the context keeps its own.
    Installation english = context.installation;
    english.languageIndex = 0;
    context.out << heading << '\n';
    // A note that belongs to no single file gets a dash where the name would stand.
    for (const DecodeNote& note : notes)
        context.out << "  " << (note.fileName.isEmpty() ? u"-"_s : note.fileName) << ": "
                    << noteText(english, note) << '\n';
}

int runImport(Context& context, const Arguments& arguments)
{
    if (arguments.operands.isEmpty())
        throw UsageError(u"import needs the folder of a voice file set"_s);
    if (arguments.operands.size() > 1)
        throw UsageError(u"unexpected argument \"%1\""_s.arg(arguments.operands[1]));
    const QString folder = arguments.operands.first();
    // Read from the tool's options and not passed through chooseLibrary as in diff, because the
    // name is that of a library still to be made.
    const QString library = context.options.library;
    // Stays empty when --model is not given, which leaves the choice of model to the import.
    const std::optional<int> model = modelArgument(arguments);
    if (library.isEmpty())
        throw UsageError(u"import needs the name of the new library: --library NAME"_s);

    return printImportReport(context, importVoiceSet(context.installation, folder, library, model));
}

} // namespace

int printImportReport(Context& context, const ImportReport& report)
{
    context.out << "New library \"" << report.library << "\" (type " << report.libraryType
                << ", model index " << report.modelIndex << "):\n";
    for (const QString& line : report.imported)
        context.out << "  " << line << '\n';
    printNotes(context, u"Not imported:"_s, report.notImported);
    printNotes(context, u"Notes:"_s, report.notes);
    // Three outcomes: compared and equal, compared and different, or not compared, in which case
    // nothing is said about Make.
    if (report.compared && report.differences.isEmpty()) {
        context.out << "Make of the new library writes exactly the files of the set.\n";
    } else if (report.compared) {
        context.out << "Make of the new library would change the set:\n";
        for (const VoiceSetDifference& difference : report.differences)
            context.out << "  " << differenceLine(difference) << '\n';
    }
    // Only files that were not imported count. With one of them the status is 1 although the
    // library exists; notes and differences alone leave it at 0.
    return report.notImported.isEmpty() ? 0 : 1;
}

Verb importVerb()
{
    // The verb describes --library itself instead of using libraryOption(), since the name here is
    // for a new library.
    return {u"import"_s,
            u"import FOLDER --library NAME [--model N]"_s,
            u"Makes the new library NAME from the voice file set in FOLDER, as New library\n"
            u"does from the model's template (the model that reads the most names when --model\n"
            u"is not given), stores what the file names say and copies the prompts into the\n"
            u"library's source folder. FOLDER is only read. Lists what was imported and what\n"
            u"was not, then what Make of the new library would change in FOLDER as diff does;\n"
            u"exits with 1 when a file could not be imported (the library is made)\n"
            u"or when the library could not be made (nothing is left of it)."_s,
            {{u"--library"_s, u"NAME"_s, ValueKind::Text, u"the new library's name"_s},
             modelOption(u"the PBX model the set is for"_s)},
            {},
            ValueKind::Folder,
            &runImport};
}

} // namespace ivr::cli
