/*
 * Settles the command line before any window exists: a request for help or the version is answered
 * on standard output, a wrong argument is refused on standard error, and otherwise an empty result
 * lets the start go on. The whole line is searched for a request first and only then checked
 * argument by argument, so "ivrdesk --bogus --help" prints the help and gives 0. argv is left as
 * it was, so that QApplication can still take its own options from it.
 */
#include "startup/informationrequest.h"

#include "settings/programversion.h"

#include <QString>
#include <cstdio>
#include <cstring>

namespace ivr {

namespace {

// The statuses named here are set in code: 2 comes from refuse(), 0 and 1 from Main() in
// startup/main.cpp. Change them together.
const char* const helpText =
    "ivrdesk: configures the voice menu (IVR) of a small telephone exchange.\n"
    "It writes the menu out as a voice file set: a folder of MP3 files whose names\n"
    "encode it.\n"
    "\n"
    "Usage: ivrdesk [--help | --version]\n"
    "\n"
    "Opens the library management window on the current voice library. Besides the\n"
    "options below it takes only Qt's own (such as -platform NAME or -style NAME).\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  -V, --version  the program's version, copyright and licence\n"
    "\n"
    "Exit status:\n"
    "  0  the window was closed, 1 it could not open, 2 bad arguments\n"
    "\n"
    "Files:\n"
    "  The program folder holds the catalogue, the voice libraries, the templates,\n"
    "  the language files and the tones. It is the folder of this program when that\n"
    "  is a writable program folder (a portable copy), else the user's own,\n"
    "  $XDG_DATA_HOME/ivrdesk (by default ~/.local/share/ivrdesk), made from the\n"
    "  installed data on the first start.\n"
    "\n"
    "Environment:\n"
    "  XDG_DATA_HOME   where the user's program folder is made\n"
    "  LC_ALL, LANG    the language of the windows\n"
    "\n"
    "The same work without windows: ivrdesk-cli --help.\n"
    "\n"
    "Reporting bugs:\n"
    "  maintainers@ivrdesk.org\n";

// The options QGuiApplication and QApplication take out of the command line themselves.
bool isQtOption(const char* argument, bool* takesValue)
{
    // Names without their dashes. An option listed here takes the next argument along unless it
    // carries "="; listed among the flags instead, it would leave its value to be refused as a
    // stray argument.
    static const char* const valued[] = {"platform",
                                         "platformpluginpath",
                                         "platformtheme",
                                         "plugin",
                                         "qwindowgeometry",
                                         "geometry",
                                         "qwindowicon",
                                         "icon",
                                         "qwindowtitle",
                                         "title",
                                         "session",
                                         "display",
                                         "name",
                                         "style",
                                         "stylesheet",
                                         "qmljsdebugger"};
    static const char* const flags[] = {"reverse", "widgetcount", "nograb",
                                        "dograb",  "sync",        "testability"};
    const char* name = argument + (std::strncmp(argument, "--", 2) == 0 ? 2 : 1);
    // "-style=fusion" carries its value.
    const char* equals = std::strchr(name, '=');
    // Comparing the lengths first makes it a match of the whole name: "-style=fusion" gives length
    // 5 and meets "style", while "-stylesheet" gives 10 and does not.
    const std::size_t length = equals ? std::size_t(equals - name) : std::strlen(name);
    for (const char* option : valued) {
        if (std::strlen(option) == length && std::strncmp(name, option, length) == 0) {
            *takesValue = !equals;
            return true;
        }
    }
    for (const char* option : flags) {
        // A flag has no value, so "-sync=1" is not recognised and ends as an unknown option.
        if (!equals && std::strcmp(name, option) == 0) {
            *takesValue = false;
            return true;
        }
    }
    return false;
}

int refuse(const char* what, const char* argument)
{
    std::fprintf(stderr, "ivrdesk: %s %s\nTry 'ivrdesk --help' for more.\n", what, argument);
    return 2;
}

} // namespace

std::optional<int> answerInformationRequest(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(helpText, stdout);
            // Output may be buffered, so a full disk can show as late as the flush; status 1 then
            // tells the caller that the text did not get out whole.
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            std::printf(
                "ivrdesk %s\n"
                "Copyright (C) the ivrdesk maintainers.\n"
                "Licence: proprietary. No licence has been granted for ivrdesk: all rights are\n"
                "reserved by its maintainers. Ask them before you copy or pass on the program.\n"
                "Report bugs to <maintainers@ivrdesk.org>.\n",
                qPrintable(programVersion()));
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
    }
    // Anything else is refused before a window opens, as ivrdesk-cli refuses it.
    for (int i = 1; i < argc; ++i) {
        bool takesValue = false;
        // An empty argument and a lone "-" are refused here too, so isQtOption() gets at least one
        // character after the dash.
        if (argv[i][0] != '-' || argv[i][1] == '\0')
            return refuse("takes no argument such as", argv[i]);
        if (!isQtOption(argv[i], &takesValue))
            return refuse("unknown option", argv[i]);
        // Steps over the value, which is thus not judged itself: in "-title -x" the "-x" passes.
        // When the option was the last argument, i now equals argc and argv[i - 1] is the option.
        if (takesValue && ++i >= argc)
            return refuse("needs a value:", argv[i - 1]);
    }
    return std::nullopt;
}

} // namespace ivr
