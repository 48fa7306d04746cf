#include "cli/iniverb.h"

#include "catalogue/catalogue.h"
#include "editor/valuerefusal.h"
#include "settings/error.h"
#include "settings/profilestore.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// A file that records its code page is read and written in it; --codepage is for the others.
FileCodePage codePageOf(const Context& context)
{
    return FileCodePage::recordedOr(context.codePage());
}

// Whether path is the settings file of a library the catalogue lists: such a file gets its code
// page recorded by the first write into it while it is plain ASCII, as the editor's first save
// records it, so that it reads back the same under every language.
bool isLibrarySettingsFile(const Installation& installation, const QString& path)
{
    const QFileInfo file(path);
    QDir folder = file.absoluteDir();
    const QString library = folder.dirName();
    if (file.fileName() != QFileInfo(installation.librarySettingsPath()).fileName() ||
        !folder.cdUp() ||
        folder.canonicalPath() != QDir(installation.programFolder).canonicalPath())
        return false;
    try {
        return Catalogue(installation.cataloguePath()).GetLibraryType(library).has_value();
    } catch (const Error&) {
        return false; // no catalogue: no library
    }
}

FileCodePage codePageForWriting(const Context& context, const QString& path)
{
    return isLibrarySettingsFile(context.installation, path)
               ? FileCodePage::libraryFile(context.codePage())
               : codePageOf(context);
}

int runGet(Context& context, const QStringList& arguments)
{
    if (arguments.size() != 3 && arguments.size() != 4)
        throw UsageError(u"ini get takes FILE SECTION KEY [DEFAULT]"_s);
    const QString defaultValue = arguments.value(3);
    // DEFAULT stands for a missing entry, never for a missing file: a mistyped path must not
    // read as a setting.
    if (!QFileInfo::exists(arguments[0]))
        throw Error(u"The settings file \"%1\" does not exist."_s.arg(
            QDir::toNativeSeparators(arguments[0])));
    QString error;
    const QString value = ProfileStore::shared().read(arguments[0], arguments[1], arguments[2],
                                                      defaultValue, codePageOf(context), &error);
    // The default stands for a missing entry, never for a file that could not be read.
    if (!error.isEmpty())
        throw Error(error);
    context.out << value << '\n';
    return 0;
}

int runSet(Context& context, const QStringList& arguments)
{
    if (arguments.size() != 4)
        throw UsageError(u"ini set takes FILE SECTION KEY VALUE"_s);
    // Refused by the rule the editors follow, in their words: a value that comes back cut or
    // changed is not stored.
    const FileCodePage fileCodePage = codePageForWriting(context, arguments[0]);
    const CodePage codePage = ProfileStore::shared().codePageOf(arguments[0], fileCodePage);
    if (const auto refusal = valueRefusal(arguments[2], arguments[3], codePage))
        throw Error(refusalText(context.installation, *refusal));
    QString error;
    // The editor's writes stay silent; a script needs to know.
    if (!ProfileStore::shared().write(arguments[0], arguments[1], arguments[2], arguments[3],
                                      fileCodePage, &error))
        throw Error(error);
    return 0;
}

int runIni(Context& context, const Arguments& arguments)
{
    const QString action = arguments.operands.value(0);
    if (action == u"get"_s)
        return runGet(context, arguments.operands.mid(1));
    if (action == u"set"_s)
        return runSet(context, arguments.operands.mid(1));
    throw UsageError(u"ini takes get or set"_s);
}

} // namespace

Verb iniVerb()
{
    return {u"ini"_s,
            u"ini get FILE SECTION KEY [DEFAULT]\n"
            u"ini set FILE SECTION KEY VALUE"_s,
            u"Reads or writes one entry of a settings file by the rules of the editor: names\n"
            u"match in any case, values are trimmed and read back at most 254 bytes long, a\n"
            u"write changes only that entry and replaces the file atomically. get prints the\n"
            u"value, or DEFAULT when the file has no such entry; a file that is missing or\n"
            u"cannot be read is an error (exit 1), not the default. set refuses a\n"
            u"value the file cannot give back whole (longer than 254 bytes in its code page,\n"
            u"or with characters it has no place for) and exits with 1. A file that records\n"
            u"its code page ([Library] CodePage) is read and written in it, whatever\n"
            u"--codepage says; the settings file of a library the catalogue lists gets that\n"
            u"record from the first set while the file is still plain ASCII."_s,
            {},
            {u"get"_s, u"set"_s},
            ValueKind::File,
            &runIni};
}

} // namespace ivr::cli
