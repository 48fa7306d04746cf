#pragma once

#include <QString>

namespace ivr {

// What a Make that ended well wrote, for the main window's status line.
struct MakeReport
{
    qsizetype files = 0;
    qint64 bytes = 0;
    qint64 milliseconds = 0;
    QString folder;
};

} // namespace ivr
