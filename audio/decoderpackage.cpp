/*
 * Matches the first bytes of an input against known signatures in turn and falls back on the
 * name's ending when none fits.
 */
#include "audio/decoderpackage.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

DecoderPackage decoderPackage(QByteArrayView head, const QString& path)
{
    // The size is checked first, so a head too short for a signature simply does not match.
    const auto at = [&](qsizetype offset, QByteArrayView what) {
        return head.size() >= offset + what.size() && head.sliced(offset, what.size()) == what;
    };
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC")))
        return {u"AIFF"_s, u"gstreamer1.0-plugins-bad"_s};
    if (at(4, "ftyp"))
        return {u"AAC/M4A"_s, u"gstreamer1.0-plugins-bad"_s};
    // The ASF header object's GUID.
    if (at(0, QByteArrayView("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8)))
        return {u"WMA"_s, u"gstreamer1.0-plugins-ugly gstreamer1.0-libav"_s};
    if (at(0, "#!AMR"))
        return {u"AMR"_s, u"gstreamer1.0-plugins-ugly"_s};
    // The mask ignores the version and checksum bits but wants the layer bits zero: 0xF1 and 0xF9
    // pass, while 0xFB of an MP3 gives 0xF2 and does not.
    if (head.size() >= 2 && uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xF6) == 0xF0)
        return {u"AAC"_s, u"gstreamer1.0-plugins-bad"_s};
    if (at(0, "fLaC") || at(0, "OggS") || at(0, "RIFF"))
        return {at(0, "fLaC")   ? u"FLAC"_s
                : at(0, "OggS") ? u"Ogg"_s
                                : u"WAV"_s,
                u"gstreamer1.0-plugins-good gstreamer1.0-plugins-base"_s};
    // "a.xyz" is reported as "XYZ", a name without an ending as "audio".
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return {suffix.isEmpty() ? u"audio"_s : suffix,
            u"gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav"_s};
}

} // namespace ivr
