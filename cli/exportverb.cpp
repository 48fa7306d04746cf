#include "cli/exportverb.h"

#include "archive/libraryexport.h"
#include "cli/planlibrary.h"
#include "settings/error.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runExport(Context& context, const Arguments& arguments)
{
    refuseOperands(arguments);
    const QString out = arguments.value(u"--out"_s);
    if (out.isEmpty())
        throw UsageError(u"export needs --out FILE.zip"_s);
    const int libraryType = chooseLibrary(context);
    const QFileInfo target(out);
    // A script that names a file by mistake must not lose it. Told early, before the work; the
    // export itself keeps a file that appears meanwhile.
    if (target.exists() || target.isSymLink())
        throw Error(archiveNameTaken(out));
    exportLibrary(context.installation, context.installation.currentLibrary, libraryType, out);
    context.out << QDir::toNativeSeparators(target.absoluteFilePath()) << '\n';
    return 0;
}

} // namespace

Verb exportVerb()
{
    return {u"export"_s,
            u"export [--library NAME] --out FILE.zip"_s,
            u"Writes the library into one archive: its settings file, its prompts and a manifest\n"
            u"(library type, PBX model, code page, program version, time). Never replaces an\n"
            u"existing file. Prints the archive's path."_s,
            {libraryOption(),
             {u"--out"_s, u"FILE.zip"_s, ValueKind::File, u"the archive to write, a new file"_s}},
            {},
            ValueKind::None,
            &runExport};
}

} // namespace ivr::cli
