#pragma once

#include <QString>

namespace ivr {

// The empty files that carry the extension groups and the ringing extensions of model index 2.
// Each value is the stored pair of hexadecimal digits; its characters become letters.

// "U0" + the first and last digit of group 1 and of group 2 as letters + "%%.mp3".
QString GroupFileName(const QString& group0, const QString& group1);
// "U" + line (1 to 4) + the day and then the night digits as letters + "%%.mp3".
QString RingFileName(int line, const QString& day, const QString& night);

} // namespace ivr
