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

void writeFile(const QString& path, const QByteArray& bytes)
{
    // A failed export must not leave half a picture where a good one was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(
            u"The diagram could not be written to \"%1\": %2."_s.arg(path, file.errorString()));
}

int runDiagram(Context& context, const Arguments& arguments)
{
    refuseOperands(arguments);
    if (!arguments.has(u"--out"_s))
        throw UsageError(u"diagram needs --out FILE.svg"_s);
    const int libraryType = chooseLibrary(context);
    const QString library = context.installation.currentLibrary;
    if (libraryType == LibraryType::MultiSegment)
        throw Error(u"The library \"%1\" is a multi-segment library; only menu-tree libraries "
                    u"have a call flow."_s.arg(library));
    const Settings settings(context.installation);
    MenuTree tree;
    tree.BuildMenuTree(settings);
    const CallFlowLayout layout =
        layoutCallFlow(buildCallFlow(settings, tree), callFlowTexts(context.installation, library));
    writeFile(arguments.value(u"--out"_s), callFlowSvg(layout));
    return 0;
}

} // namespace

Verb diagramVerb()
{
    return {u"diagram"_s,
            u"diagram --out FILE.svg [--library NAME]"_s,
            u"Draws the call flow of a menu-tree library as its editor opens it: the root menus,\n"
            u"a box per key with its caption, operation and prompt, and the branches taken when\n"
            u"the caller dials nothing. Writes the picture as SVG to FILE."_s,
            {libraryOption(),
             {u"--out"_s, u"FILE.svg"_s, ValueKind::File, u"where the picture is written"_s}},
            {},
            ValueKind::None,
            &runDiagram};
}

} // namespace ivr::cli
