#include "cli/iniverb.h"

#include "editor/valuerefusal.h"
#include "settings/error.h"
#include "settings/profilestore.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// A file that records its code page is read and written in it; --codepage is for the others.
FileCodePage codePageOf(const Context& context)
{
    return FileCodePage::recordedOr(context.codePage());
}

int runGet(Context& context, const QStringList& arguments)
{
    if (arguments.size() != 3 && arguments.size() != 4)
        throw UsageError(u"ini get takes FILE SECTION KEY [DEFAULT]"_s);
    const QString defaultValue = arguments.value(3);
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
    const CodePage codePage = ProfileStore::shared().codePageOf(arguments[0], codePageOf(context));
    if (const auto refusal = valueRefusal(arguments[2], arguments[3], codePage))
        throw Error(refusalText(context.installation, *refusal));
    QString error;
    // The editor's writes stay silent; a script needs to know.
    if (!ProfileStore::shared().write(arguments[0], arguments[1], arguments[2], arguments[3],
                                      codePageOf(context), &error))
        throw Error(error);
    return 0;
}

int runIni(Context& context, const QStringList& arguments)
{
    const QString action = arguments.value(0);
    if (action == u"get"_s)
        return runGet(context, arguments.mid(1));
    if (action == u"set"_s)
        return runSet(context, arguments.mid(1));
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
            u"value; a file that cannot be read is an error, not the default. set refuses a\n"
            u"value the file cannot give back whole (longer than 254 bytes in its code page,\n"
            u"or with characters it has no place for) and exits with 1. A file that records\n"
            u"its code page ([Library] CodePage) is read and written in it, whatever\n"
            u"--codepage says."_s,
            &runIni};
}

} // namespace ivr::cli
