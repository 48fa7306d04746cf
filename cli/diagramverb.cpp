/*
 * Draws the call flow of one menu-tree library as SVG. The arguments are checked before the
 * library is chosen; the settings are then read into a menu tree, which becomes a call flow, a
 * layout and finally the picture's bytes. Those go to standard output or into a file.
 */
#include "cli/diagramverb.h"

#include "catalogue/catalogue.h"
#include "cli/planlibrary.h"
#include "editor/callflow.h"
#include "editor/callflowsvg.h"
#include "files/newfile.h"
#include "settings/error.h"
#include "settings/settings.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// A picture goes where files are created as new: an existing file is kept unless --force.
void writeFile(const QString& path, const QByteArray& bytes, ExistingFile existing)
{
    // The reason filled in by writeNewFile goes into the thrown message, so a kept existing file
    // and a failed write both reach the user as an Error with the path.
    QString error;
    if (!writeNewFile(path, bytes, existing, &error))
        throw Error(u"The diagram could not be written to \"%1\": %2"_s.arg(path, error));
}

int runDiagram(Context& context, const Arguments& arguments)
{
    refuseOperands(arguments);
    // A missing --out reads as an empty string, which the next check turns into a usage error.
    const QString out = arguments.value(u"--out"_s);
    if (out.isEmpty())
        throw UsageError(u"diagram needs --out FILE.svg"_s);
    // The command line draws SVG only; a name that says otherwise is refused, not misfilled.
    if (out != u"-"_s && !out.endsWith(u".svg"_s, Qt::CaseInsensitive))
        throw UsageError(
            u"diagram writes SVG: the --out file must end in .svg, not \"%1\""_s.arg(out));
    // This has to come before the lines below: the library name, the Settings and the caption
    // texts are all taken from the installation as it stands after the choice.
    const int libraryType = chooseLibrary(context);
    const QString library = context.installation.currentLibrary;
    if (libraryType == LibraryType::MultiSegment)
        throw Error(u"The library \"%1\" is a multi-segment library; only menu-tree libraries "
                    u"have a call flow."_s.arg(library));
    const Settings settings(context.installation);
    // The tree starts empty and must be filled from the settings before buildCallFlow gets both.
    MenuTree tree;
    tree.BuildMenuTree(settings);
    const CallFlowLayout layout =
        layoutCallFlow(buildCallFlow(settings, tree), callFlowTexts(context.installation, library));
    // The picture is complete in memory before any output is opened, so an error thrown while
    // drawing leaves an existing file untouched.
    const QByteArray picture = callFlowSvg(layout);
    // --force matters only in the file branch; with - it is accepted and has no effect.
    if (out == u"-"_s)
        context.out << QString::fromUtf8(picture);
    else
        writeFile(out, picture,
                  arguments.flag(u"--force"_s) ? ExistingFile::Replace : ExistingFile::Keep);
    return 0;
}

} // namespace

Verb diagramVerb()
{
    return {u"diagram"_s,
            u"diagram --out FILE.svg|- [--force] [--library NAME]"_s,
            u"Draws the call flow of a menu-tree library as its editor opens it: the root menus,\n"
            u"a box per key with its caption, operation and prompt, and the branches taken when\n"
            u"the caller dials nothing. Writes the picture as SVG to FILE, a new file (an\n"
            u"existing one is kept and the verb fails, unless --force), or to standard output\n"
            u"for -. A FILE that does not end in .svg is refused."_s,
            {libraryOption(),
             {u"--out"_s, u"FILE.svg"_s, ValueKind::File,
              u"where the picture is written; - for\nstandard output"_s},
             forceOption(u"replace an existing FILE"_s)},
            {},
            ValueKind::None,
            &runDiagram};
}

} // namespace ivr::cli
