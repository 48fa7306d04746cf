#include "cli/diagramverb.h"

#include "catalogue/catalogue.h"
#include "cli/planlibrary.h"
#include "editor/callflow.h"
#include "editor/callflowsvg.h"
#include "settings/error.h"
#include "settings/settings.h"

#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// Takes --out FILE from the arguments after the verb; the rest is left for chooseLibrary.
QStringList takeOutOption(Context& context, QStringList arguments)
{
    const qsizetype at = arguments.indexOf(u"--out"_s);
    if (at >= 0) {
        if (at + 1 >= arguments.size())
            throw UsageError(u"--out needs a file name"_s);
        context.options.out = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    if (context.options.out.isEmpty())
        throw UsageError(u"diagram needs --out FILE.svg"_s);
    return arguments;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // A failed export must not leave half a picture where a good one was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(
            u"The diagram could not be written to \"%1\": %2."_s.arg(path, file.errorString()));
}

int runDiagram(Context& context, const QStringList& arguments)
{
    const QStringList rest = takeOutOption(context, arguments);
    const int libraryType = chooseLibrary(context, rest);
    const QString library = context.installation.currentLibrary;
    if (libraryType == LibraryType::MultiSegment)
        throw Error(u"The library \"%1\" is a multi-segment library; only menu-tree libraries "
                    u"have a call flow."_s.arg(library));
    const Settings settings(context.installation);
    MenuTree tree;
    tree.BuildMenuTree(settings);
    const CallFlowLayout layout =
        layoutCallFlow(buildCallFlow(settings, tree), callFlowTexts(context.installation, library));
    writeFile(context.options.out, callFlowSvg(layout));
    return 0;
}

} // namespace

Verb diagramVerb()
{
    return {u"diagram"_s, u"diagram --out FILE.svg [--library NAME]"_s,
            u"Draws the call flow of a menu-tree library as its editor opens it: the root menus,\n"
            u"a box per key with its caption, operation and prompt, and the branches taken when\n"
            u"the caller dials nothing. Writes the picture as SVG to FILE."_s,
            &runDiagram};
}

} // namespace ivr::cli
