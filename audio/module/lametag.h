#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace ivr {

// The information frame an MP3 starts with so that players (and the prompt reader) know how many
// of its samples are sound: a silent frame of the stream's own kind holding an "Info" header with
// the frame and byte counts and a LAME tag with the encoder's delay and padding. Players that do
// not know it play one silent frame.
//
// stream is the encoded MP3 (whole frames, constant bit rate); sourceSamples how many samples
// went into the encoder; encoderDelay how many it put in front of them. Returns an empty array
// when stream does not start with a layer III frame.
QByteArray lameInfoFrame(QByteArrayView stream, qint64 sourceSamples, int encoderDelay);

} // namespace ivr
