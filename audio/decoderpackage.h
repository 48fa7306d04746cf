#pragma once

#include <QByteArrayView>
#include <QString>

namespace ivr {

// What an input is that no installed decoder read, told by its first bytes (its name's ending
// where they say nothing), and the Debian package that brings a decoder for it, so that the
// message says what to install instead of that a plug-in is missing.
struct DecoderPackage
{
    QString format;  // "AIFF", "AAC/M4A", "WMA"; the name's ending in capitals when not known
    QString package; // "gstreamer1.0-plugins-bad"
};

DecoderPackage decoderPackage(QByteArrayView head, const QString& path);

} // namespace ivr
