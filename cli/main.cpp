/*
 * Runs the command-line tool from its arguments to its exit status. main hands runTool the
 * arguments without the program name and two text streams; runTool parses them, answers --version
 * and --help before any installation is looked for, and otherwise runs the verb. Exceptions end
 * there as a message on standard error and a status: 2 for a usage error, 1 for an ivr::Error.
 * Afterwards main checks that the output was really written.
 */
#include "cli/helptext.h"
#include "cli/options.h"
#include "cli/verbtable.h"
#include "settings/deliveredcopy.h"
#include "settings/error.h"

#include <QCoreApplication>
#include <QIODevice>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::Literals::StringLiterals;
using namespace ivr::cli;

namespace {

// Where -q sends what is not an error.
class Discard : public QIODevice
{
protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Claims every byte as written, so a verb that prints into it meets no write error.
    qint64 writeData(const char*, qint64 size) override { return size; }
};

int runTool(const QStringList& arguments, const QString& executableFolder, QTextStream& out,
            QTextStream& err)
{
    try {
        const CommandLine line = parseCommandLine(arguments, verbs());
        if (line.options.version) {
            out << versionText();
            return 0;
        }
        if (line.options.help) {
            out << (line.verb ? verbHelp(*line.verb) : toolHelp(verbs()));
            return 0;
        }
        if (!line.verb)
            throw UsageError(u"no verb given"_s);
        // The device is declared before the stream that writes to it, so it is destroyed after the
        // stream's last flush. Only out is replaced: messages to err appear with -q too.
        Discard discard;
        discard.open(QIODevice::WriteOnly);
        QTextStream quiet(&discard);
        ivr::DeliveryNotes notes;
        Context context{line.options, installationFor(line.options, executableFolder, &notes),
                        line.options.quiet ? quiet : out, err};
        for (const ivr::LanguageText& text :
             ivr::deliveryNoteTexts(notes, context.installation.programFolder))
            err << "ivrdesk-cli: " << ivr::englishText(text) << '\n';
        // The verb is known only in here, so its name is added to the error on the way out for the
        // usage hint. The bare throw passes on the same object, with the name in it.
        try {
            return line.verb->run(context, line.arguments);
        } catch (UsageError& error) {
            error.setVerb(line.verb->name);
            throw;
        }
    } catch (const UsageError& error) {
        err << "ivrdesk-cli: " << error.message() << '\n' << usageHint(error.verb()) << '\n';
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
    int status = 0;
    QString writeError;
    {
        QTextStream out(stdout);
        QTextStream err(stderr);
        status = runTool(QCoreApplication::arguments().mid(1),
                         QCoreApplication::applicationDirPath(), out, err);
        out.flush();
        if (out.status() != QTextStream::Ok)
            writeError = out.device()->errorString();
    }
    // Output that did not reach its file (a full disk, /dev/full) is a failure a script must
    // see: checked when standard output is closed, as the last write may fail only then.
    errno = 0;
    // Skipped when the stream already reported an error, so the first reason is the one printed.
    // The calls stop at the first that fails.
    if (writeError.isEmpty() &&
        (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0))
        writeError = QString::fromLocal8Bit(std::strerror(errno));
    if (!writeError.isEmpty()) {
        std::fprintf(stderr, "ivrdesk-cli: the output could not be written: %s\n",
                     qPrintable(writeError));
        // A run that had failed already keeps its own status: 2 stays 2, while 0 becomes 1.
        return status == 0 ? 1 : status;
    }
    return status;
}
