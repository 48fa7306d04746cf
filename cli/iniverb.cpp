#include "cli/iniverb.h"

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
            u"match in any case, values are trimmed and cut to 254 bytes, a write changes\n"
            u"only that entry and replaces the file atomically. get prints the value; a file\n"
            u"that cannot be read is an error, not the default. A file that records its code\n"
            u"page ([Library] CodePage) is read and written in it, whatever --codepage says."_s,
            &runIni};
}

} // namespace ivr::cli
