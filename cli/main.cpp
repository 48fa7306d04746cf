#include "cli/callverb.h"
#include "cli/checkverb.h"
#include "cli/diagramverb.h"
#include "cli/diffverb.h"
#include "cli/exportverb.h"
#include "cli/historyverb.h"
#include "cli/importarchiveverb.h"
#include "cli/importverb.h"
#include "cli/iniverb.h"
#include "cli/librariesverb.h"
#include "cli/makeverb.h"
#include "cli/options.h"
#include "cli/planverb.h"
#include "cli/promptverb.h"
#include "cli/restoreverb.h"
#include "cli/verb.h"
#include "settings/deliveredcopy.h"
#include "settings/error.h"
#include "settings/programversion.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace ivr::cli;

namespace {

// Every verb of the tool, one line each; a verb lives in its own cli/<name>verb.cpp.
const QList<Verb>& verbs()
{
    static const QList<Verb> all = {
        iniVerb(),    planVerb(),          makeVerb(),      checkVerb(),   diagramVerb(),
        exportVerb(), importArchiveVerb(), historyVerb(),   restoreVerb(), importVerb(),
        diffVerb(),   promptVerb(),        librariesVerb(), callVerb(),
    };
    return all;
}

const Verb* findVerb(const QString& name)
{
    for (const Verb& verb : verbs()) {
        if (verb.name == name)
            return &verb;
    }
    return nullptr;
}

QString indented(const QString& text, const QString& indent)
{
    return indent + QString(text).replace(u"\n"_s, u"\n"_s + indent) + u'\n';
}

QString usage()
{
    QString text = u"Usage: ivrdesk-cli [OPTIONS] VERB ARGUMENTS...\n"_s;
    for (const Verb& verb : verbs())
        text += indented(verb.synopsis, u"       ivrdesk-cli [OPTIONS] "_s);
    return text + u"Run ivrdesk-cli --help for more.\n"_s;
}

QString help()
{
    QString text = u"ivrdesk-cli: the voice-menu tool without windows. Arguments and output are "
                   u"UTF-8.\n\nUsage: ivrdesk-cli [OPTIONS] VERB ARGUMENTS...\n\nOptions:\n"_s +
                   optionsHelp() + u"\nVerbs:\n"_s;
    for (const Verb& verb : verbs())
        text += indented(verb.synopsis, u"  "_s) + indented(verb.description, u"      "_s) + u'\n';
    return text + u"Exit status: 0 done, 1 failed, 2 bad arguments.\n"_s;
}

int runTool(const QStringList& arguments, const QString& executableFolder, QTextStream& out,
            QTextStream& err)
{
    try {
        Options options;
        const QStringList rest = parseLeadingOptions(arguments, options);
        if (options.help) {
            out << help();
            return 0;
        }
        if (options.version) {
            out << "ivrdesk-cli " << ivr::programVersion() << '\n';
            return 0;
        }
        if (rest.isEmpty())
            throw UsageError(u"no verb given"_s);
        const Verb* verb = findVerb(rest.first());
        if (!verb)
            throw UsageError(u"unknown verb \"%1\""_s.arg(rest.first()));
        ivr::DeliveryNotes notes;
        Context context{options, installationFor(options, executableFolder, &notes), out, err};
        for (const ivr::LanguageText& text :
             ivr::deliveryNoteTexts(notes, context.installation.programFolder))
            err << "ivrdesk-cli: " << ivr::englishText(text) << '\n';
        return verb->run(context, rest.mid(1));
    } catch (const UsageError& error) {
        err << "ivrdesk-cli: " << error.message() << "\n" << usage();
        return 2;
    } catch (const ivr::Error& error) {
        err << "ivrdesk-cli: " << error.description() << '\n';
        return 1;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = runTool(QCoreApplication::arguments().mid(1),
                               QCoreApplication::applicationDirPath(), out, err);
    out.flush();
    err.flush();
    return status;
}
