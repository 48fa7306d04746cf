/*
 * Turns one voice set difference into a line of three tab-separated fields for the verbs that
 * print comparisons.
 */
#include "cli/differenceline.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

QString differenceLine(const VoiceSetDifference& difference)
{
    QString line;
    switch (difference.kind) {
    case VoiceSetDifference::Kind::Add:
        line = u"add\t"_s + difference.fileName;
        break;
    case VoiceSetDifference::Kind::Remove:
        line = u"remove\t"_s + difference.fileName;
        break;
    case VoiceSetDifference::Kind::Change:
        line = u"change\t"_s + (difference.oldFileName.isEmpty()
                                    ? difference.fileName
                                    : difference.oldFileName + u" -> "_s + difference.fileName);
        break;
    }
    // The note on bytes joins the meaning without a tab, keeping three fields: "change", "a.mp3 ->
    // b.mp3", "meaning (other bytes)".
    return line + u'\t' + difference.meaning +
           (difference.otherBytes ? u" (other bytes)"_s : QString());
}

} // namespace ivr::cli
