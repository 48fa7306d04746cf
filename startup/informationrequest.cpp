#include "startup/informationrequest.h"

#include "settings/programversion.h"

#include <QString>
#include <cstdio>
#include <cstring>

namespace ivr {

namespace {

const char* const helpText =
    "ivrdesk: configures the voice menu (IVR) of a small telephone exchange. It writes the menu\n"
    "out as a voice file set: a folder of MP3 files whose names encode it.\n"
    "\n"
    "Usage: ivrdesk [--help | --version]\n"
    "\n"
    "Opens the library management window on the current voice library.\n"
    "\n"
    "Options:\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "\n"
    "Files:\n"
    "  The program folder holds the catalogue, the voice libraries, the templates, the language\n"
    "  files and the tones. It is the folder of this program when that is a writable program\n"
    "  folder (a portable copy), else the user's own, $XDG_DATA_HOME/ivrdesk (by default\n"
    "  ~/.local/share/ivrdesk), made from the installed data on the first start.\n"
    "\n"
    "The same work without windows: ivrdesk-cli --help.\n";

} // namespace

std::optional<int> answerInformationRequest(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(helpText, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("ivrdesk %s\n", qPrintable(programVersion()));
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace ivr
