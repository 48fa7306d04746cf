/*
 * Makes a new library, either from the model given or from an existing voice file set. runNew
 * checks the operand, the model and the name first, as both ways use them. With --from-set the
 * import does the rest and its report gives the exit status; otherwise the library is created
 * through the catalogue and its name is printed.
 */
#include "cli/newverb.h"

#include "catalogue/librarycreation.h"
#include "cli/importverb.h"
#include "settings/error.h"
#include "voiceset/voicesetimport.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runNew(Context& context, const Arguments& arguments)
{
    if (arguments.operands.size() != 1)
        throw UsageError(u"new needs the name of the new library, and only that"_s);
    const QString name = arguments.operands.first();
    // A --model that is not a number is refused here even with --from-set. A missing one stays
    // nullopt, which the import accepts and the creation below does not.
    const std::optional<int> model = modelArgument(arguments);
    // The command line speaks English whatever the language of the installation.
    Installation english = context.installation;
    // Only the copy changes: the import and the creation below still get the installation with its
    // own language index.
    english.languageIndex = 0;
    if (const QString refusal = newLibraryNameRefusal(english, name); !refusal.isEmpty())
        throw Error(refusal);
    if (arguments.has(u"--from-set"_s)) {
        return printImportReport(
            context,
            importVoiceSet(context.installation, arguments.value(u"--from-set"_s), name, model));
    }
    // This tests whether a model was given, not its value, so "--model 0" passes.
    if (!model)
        throw UsageError(u"new needs --model N, the PBX model of the new library"_s);
    Catalogue catalogue(context.installation.cataloguePath());
    createLibrary(context.installation, catalogue, name, *model);
    context.out << name << '\n';
    return 0;
}

} // namespace

Verb newVerb()
{
    return {u"new"_s,
            u"new NAME --model N [--from-set FOLDER]"_s,
            u"Makes the new library NAME as New library of the window does: a folder with the "
            u"settings template of PBX model N (0 for the first model of the list the window "
            u"offers), its src and RAZUDUZU folders, listed in the catalogue. It is made whole "
            u"or not at all, even when killed. With --from-set, the library is made from the "
            u"voice file set in FOLDER as import does (--model then only chooses how the names "
            u"are read). Refuses a name that is not valid or is taken by anything in the "
            u"program folder. Prints the new library's name (with --from-set, the import's "
            u"report). The current library stays as it is (see use)."_s,
            {modelOption(u"the PBX model of the new library"_s),
             {u"--from-set"_s, u"FOLDER"_s, ValueKind::Folder,
              u"make it from the voice file set in FOLDER"_s}},
            {},
            ValueKind::None,
            &runNew};
}

} // namespace ivr::cli
