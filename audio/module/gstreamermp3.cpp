#include "audio/module/gstreamermp3.h"

#include "audio/conversiontexts.h"
#include "audio/decoderpackage.h"
#include "audio/expectedsound.h"
#include "audio/module/lametag.h"
#include "audio/mpegaudioformat.h"
#include "files/mappedfile.h"

#include <QFile>
#include <cstring>
#include <functional>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <limits>
#include <memory>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The samples the MP3 encoder puts in front of the sound; the information frame tells players.
constexpr int lameEncoderDelay = 576;

struct ObjectUnref
{
    void operator()(gpointer object) const { gst_object_unref(object); }
};
using Pipeline = std::unique_ptr<GstElement, ObjectUnref>;

// GStreamer tells of a broken promise of its own with a critical message on stderr. One is known
// and harmless: the MP3 decoder asks for an empty buffer for a frame that lies wholly inside the
// encoder's delay (the first frame of every 8 and 16 kHz prompt this program writes), and skips
// it. Any other fails the conversion that runs, in its message, instead of being printed; when
// none runs, GStreamer's messages are printed as ever.
struct Criticals
{
    std::mutex mutex;
    int running = 0;
    quint64 count = 0;
    QString last;
};

Criticals& criticals()
{
    static Criticals instance;
    return instance;
}

void takeCritical(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    static const char emptyDecoderFrame[] =
        "gst_audio_decoder_allocate_output_buffer: assertion 'size > 0' failed";
    {
        const std::lock_guard lock(criticals().mutex);
        if (criticals().running > 0) {
            if (message && strstr(message, emptyDecoderFrame))
                return;
            ++criticals().count;
            criticals().last = QString::fromUtf8(message ? message : "unknown failure");
            return;
        }
    }
    g_log_default_handler(domain, level, message, nullptr);
}

// Counts a pipeline as running, for the criticals, from its start to its end.
class RunningPipeline
{
public:
    RunningPipeline()
    {
        const std::lock_guard lock(criticals().mutex);
        ++criticals().running;
        m_criticalsBefore = criticals().count;
    }
    ~RunningPipeline()
    {
        const std::lock_guard lock(criticals().mutex);
        --criticals().running;
    }
    // The critical message that came while it ran, if one did.
    QString critical() const
    {
        const std::lock_guard lock(criticals().mutex);
        return criticals().count != m_criticalsBefore ? criticals().last : QString();
    }

private:
    quint64 m_criticalsBefore = 0;
};

void initGStreamer()
{
    static const QString problem = [] {
        for (const char* domain : {"GStreamer", "GStreamer-Audio", "GStreamer-Base",
                                   "GStreamer-App", "GStreamer-Pbutils"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL), takeCritical, nullptr);
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error))
            return QString();
        const QString text = QString::fromUtf8(error ? error->message : "unknown error");
        g_clear_error(&error);
        return text;
    }();
    if (!problem.isEmpty())
        throw LanguageError(conversiontext::gstreamerNotStarted(problem));
}

GstElement* addElement(GstElement* pipeline, const char* factory, const char* name = nullptr)
{
    // Named before it is added: GStreamer renames nothing that has a parent.
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element) {
        throw LanguageError(conversiontext::elementMissing(QString::fromLatin1(factory)));
    }
    gst_bin_add(GST_BIN(pipeline), element);
    return element;
}

// What the decoder gave, counted where it leaves it at its own rate, and cut to the sound the
// input states: the delay in front and the padding after it that a decoder which honours no LAME
// tag leaves in.
struct DecodedSound
{
    qint64 dropFirst = 0;               // at the input's rate
    std::optional<qint64> soundSamples; // at the input's rate
    int inputRate = 0;

    int rate = 0; // of the decoder's output
    int frameBytes = 0;
    qint64 given = 0; // samples (of every channel) the decoder gave

    qint64 atDecoderRate(qint64 samples) const
    {
        return inputRate > 0 && rate > 0 && inputRate != rate
                   ? qint64(
                         gst_util_uint64_scale(guint64(samples), guint64(rate), guint64(inputRate)))
                   : samples;
    }
    // The sound kept of what was given.
    qint64 kept() const
    {
        const qint64 after = qMax(qint64(0), given - atDecoderRate(dropFirst));
        return soundSamples ? qMin(after, atDecoderRate(*soundSamples)) : after;
    }
};

GstPadProbeReturn cutToSound(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* sound = static_cast<DecodedSound*>(data);
    if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) != 0) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            GstAudioInfo audio;
            if (gst_audio_info_from_caps(&audio, caps)) {
                sound->rate = GST_AUDIO_INFO_RATE(&audio);
                sound->frameBytes = GST_AUDIO_INFO_BPF(&audio);
            }
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (sound->frameBytes <= 0 || !buffer)
        return GST_PAD_PROBE_OK;
    const qint64 count = qint64(gst_buffer_get_size(buffer)) / sound->frameBytes;
    const qint64 start = sound->given;
    sound->given += count;
    const qint64 drop = sound->atDecoderRate(sound->dropFirst);
    const qint64 end = sound->soundSamples ? drop + sound->atDecoderRate(*sound->soundSamples)
                                           : std::numeric_limits<qint64>::max();
    const qint64 from = qBound(qint64(0), drop - start, count);
    const qint64 to = qBound(qint64(0), end - start, count);
    if (from == 0 && to == count)
        return GST_PAD_PROBE_OK;
    if (to <= from)
        return GST_PAD_PROBE_DROP;
    buffer = gst_buffer_make_writable(buffer);
    gst_buffer_resize(buffer, from * sound->frameBytes, (to - from) * sound->frameBytes);
    if (GST_BUFFER_PTS_IS_VALID(buffer))
        GST_BUFFER_PTS(buffer) +=
            gst_util_uint64_scale(guint64(from), GST_SECOND, guint64(sound->rate));
    GST_BUFFER_DURATION(buffer) =
        gst_util_uint64_scale(guint64(to - from), GST_SECOND, guint64(sound->rate));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

// The common tail: whatever raw audio arrives at the returned element leaves as MP3 frames in
// the app sink named "mp3". samples counts what went into the encoder.
GstElement* addEncoderTail(GstElement* pipeline, Mp3Encoding encoding, qint64* samples)
{
    GstElement* convert = addElement(pipeline, "audioconvert");
    GstElement* resample = addElement(pipeline, "audioresample");
    GstElement* filter = addElement(pipeline, "capsfilter");
    GstElement* encoder = addElement(pipeline, "lamemp3enc");
    // Unless its output is held to one sample rate, the encoder picks its own for the bit rate.
    GstElement* encoded = addElement(pipeline, "capsfilter");
    GstElement* sink = addElement(pipeline, "appsink", "mp3");
    GstCaps* caps =
        gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "channels", G_TYPE_INT,
                            1, "rate", G_TYPE_INT, encoding.sampleRate, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    caps = gst_caps_new_simple("audio/mpeg", "mpegversion", G_TYPE_INT, 1, "layer", G_TYPE_INT, 3,
                               "rate", G_TYPE_INT, encoding.sampleRate, "channels", G_TYPE_INT, 1,
                               nullptr);
    g_object_set(encoded, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // target 1: a constant bit rate, so that the information frame's seek table is exact.
    g_object_set(encoder, "target", 1, "bitrate", encoding.bitRate, "cbr", TRUE, nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    if (!gst_element_link_many(convert, resample, filter, encoder, encoded, sink, nullptr))
        throw LanguageError(conversiontext::elementsNotLinked());

    // An Ogg or Opus decoder's segment ends where the input's sound ends; the encoder's last
    // frames are stamped later, for its delay, and the sink would drop them. The decoder has cut
    // the sound to the segment already: past it, the segment is left open.
    GstPad* entry = gst_element_get_static_pad(convert, "sink");
    gst_pad_add_probe(
        entry, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer) {
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT)
                return GST_PAD_PROBE_OK;
            const GstSegment* closed = nullptr;
            gst_event_parse_segment(event, &closed);
            if (!GST_CLOCK_TIME_IS_VALID(closed->stop))
                return GST_PAD_PROBE_OK;
            GstSegment open;
            gst_segment_copy_into(closed, &open);
            open.stop = GST_CLOCK_TIME_NONE;
            GstEvent* replaced = gst_event_new_segment(&open);
            gst_event_set_seqnum(replaced, gst_event_get_seqnum(event));
            gst_event_unref(event);
            GST_PAD_PROBE_INFO_DATA(info) = replaced;
            return GST_PAD_PROBE_OK;
        },
        nullptr, nullptr);
    gst_object_unref(entry);

    GstPad* pad = gst_element_get_static_pad(encoder, "sink");
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer counter) {
            *static_cast<qint64*>(counter) +=
                qint64(gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info))) / 2;
            return GST_PAD_PROBE_OK;
        },
        samples, nullptr);
    gst_object_unref(pad);
    return convert;
}

// What failed; missingPlugin tells that no installed element reads the input.
QString errorText(GstMessage* message, bool* missingPlugin)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    *missingPlugin =
        error &&
        ((error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) ||
         (error->domain == GST_STREAM_ERROR && (error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND ||
                                                error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND)));
    const QString text = QString::fromUtf8(error ? error->message : "unknown error");
    g_clear_error(&error);
    g_free(debug);
    return text;
}

// What one run of a pipeline gave.
struct Encoded
{
    QByteArray mp3;
    // The input's length as its container states it; -1 when it states none.
    gint64 statedNs = -1;
};

// Runs the pipeline to its end and returns what the app sink received. failure makes the message
// of what failed in the user's words from GStreamer's own reason.
using Failure = std::function<LanguageText(const QString& reason, bool missingPlugin)>;

Encoded runToEnd(GstElement* pipeline, const Failure& failure,
                 const std::function<void()>& started = {}, const char* sinkName = "mp3")
{
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), sinkName);
    GstBus* bus = gst_element_get_bus(pipeline);
    Encoded encoded;
    QString problem;
    bool missingPlugin = false;
    auto takeError = [&] {
        if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            problem = errorText(message, &missingPlugin);
            gst_message_unref(message);
        }
    };
    const RunningPipeline running;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        problem = u"the pipeline could not start"_s;
    if (started && problem.isEmpty())
        started();
    while (problem.isEmpty()) {
        if (GstSample* sample =
                gst_app_sink_try_pull_sample(GST_APP_SINK(sink), GST_MSECOND * 50)) {
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                encoded.mp3.append(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
            // Asked as soon as the sound comes: at its end, a parser tells how far it read
            // instead of what the container said.
            if (encoded.statedNs < 0)
                gst_element_query_duration(pipeline, GST_FORMAT_TIME, &encoded.statedNs);
            continue;
        }
        takeError();
        if (!problem.isEmpty() || gst_app_sink_is_eos(GST_APP_SINK(sink)))
            break;
    }
    // A last error may have come with the end of the stream.
    if (problem.isEmpty())
        takeError();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (problem.isEmpty())
        problem = running.critical();
    gst_object_unref(bus);
    gst_object_unref(sink);
    if (!problem.isEmpty())
        throw LanguageError(failure(problem, missingPlugin));
    return encoded;
}

// A damaged input decodes to less than it states: by a sample or more, where the file is of a
// format read here (whose length is stated only where the file states it); by more than one
// frame of any decoder (a FLAC frame at 44.1 kHz is 93 ms) against the length its container gave
// GStreamer otherwise. The part that could be read is never passed off as the whole.
void checkWhole(const Encoded& encoded, const ExpectedSound& expected, const DecodedSound& sound,
                const QString& inputPath)
{
    if (expected.known) {
        if (!expected.statedSamples || sound.rate <= 0)
            return;
        const qint64 stated = sound.atDecoderRate(*expected.statedSamples);
        if (sound.kept() < stated)
            throw LanguageError(
                conversiontext::damaged(inputPath, sound.kept(), stated, sound.rate));
        return;
    }
    constexpr gint64 frameNs = 100 * GST_MSECOND;
    if (encoded.statedNs <= 0 || sound.rate <= 0)
        return;
    const gint64 statedSamples =
        gint64(gst_util_uint64_scale(guint64(encoded.statedNs), guint64(sound.rate), GST_SECOND));
    const gint64 slack =
        gint64(gst_util_uint64_scale(guint64(frameNs), guint64(sound.rate), GST_SECOND));
    if (sound.kept() < statedSamples - slack)
        throw LanguageError(
            conversiontext::damaged(inputPath, sound.kept(), statedSamples, sound.rate));
}

// What the encoder made is held against what was asked, so that no setting is changed silently.
void checkEncodedAs(const QByteArray& mp3, const Mp3Encoding& encoding, const QString& outputPath)
{
    const std::optional<MpegAudioFormat> format = readMpegAudioFormat(mp3);
    if (format && (format->sampleRate != encoding.sampleRate ||
                   format->bitRate != encoding.bitRate || format->channels != 1))
        throw LanguageError(conversiontext::encodedOtherwise(outputPath, format->sampleRate,
                                                             format->bitRate, encoding.sampleRate,
                                                             encoding.bitRate));
}

void writeMp3(QByteArray mp3, qint64 samples, const QString& outputPath, ExistingFile existing)
{
    // An information frame the encoder wrote itself tells no delay: ours replaces it. The reader
    // skips such a frame, so it counts as many frames with it as without it.
    if (const int first = mpegFrameLength(mp3); first > 0 && first < mp3.size()) {
        const std::optional<MpegAudioFormat> all = readMpegAudioFormat(mp3);
        const std::optional<MpegAudioFormat> rest =
            readMpegAudioFormat(QByteArrayView(mp3).sliced(first));
        if (all && rest && all->frameCount == rest->frameCount)
            mp3.remove(0, first);
    }
    if (samples <= 0 || !readMpegAudioFormat(mp3))
        throw LanguageError(conversiontext::noSound(outputPath));
    const QByteArray info = lameInfoFrame(mp3, samples, lameEncoderDelay);
    QString error;
    bool nameWasTaken = false;
    if (!writeNewFile(outputPath, info + mp3, existing, &error, &nameWasTaken)) {
        if (nameWasTaken)
            throw LanguageError(conversiontext::outputExists(outputPath));
        throw LanguageError(conversiontext::notWritten(outputPath, error));
    }
}

// The first audio stream the decoder finds goes to next; other streams stay unlinked.
void linkFirstAudioStream(GstElement* decoder, GstElement* next)
{
    g_signal_connect(decoder, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
                         GstPad* sinkPad = gst_element_get_static_pad(GST_ELEMENT(data), "sink");
                         GstCaps* caps = gst_pad_get_current_caps(pad);
                         if (!caps)
                             caps = gst_pad_query_caps(pad, nullptr);
                         const gchar* name =
                             gst_structure_get_name(gst_caps_get_structure(caps, 0));
                         if (!gst_pad_is_linked(sinkPad) && g_str_has_prefix(name, "audio/"))
                             gst_pad_link(pad, sinkPad);
                         gst_caps_unref(caps);
                         gst_object_unref(sinkPad);
                     }),
                     next);
}

// A file source feeding a decoder that takes whatever the installed decoders read.
GstElement* addFileDecoder(GstElement* pipeline, const QString& inputPath)
{
    GstElement* source = addElement(pipeline, "filesrc");
    GstElement* decoder = addElement(pipeline, "decodebin");
    // The path is handed over as a property, never parsed as part of a pipeline description.
    // Read in large pieces: at the default of 4 KiB an hour of WAV takes 150,000 reads.
    g_object_set(source, "location", QFile::encodeName(inputPath).constData(), "blocksize",
                 guint(256 * 1024), nullptr);
    if (!gst_element_link(source, decoder))
        throw LanguageError(conversiontext::elementsNotLinked());
    return decoder;
}

} // namespace

void gstreamerConvertToMp3(const QString& inputPath, const QString& outputPath,
                           Mp3Encoding encoding, ExistingFile existing)
{
    initGStreamer();
    const ExpectedSound expected = [&] {
        const MappedFile input(inputPath);
        return expectedSound(input.bytes());
    }();
    DecodedSound sound;
    sound.inputRate = expected.sampleRate;
    // GStreamer's MP3 parser honours a LAME tag that LAME wrote, and only that one: the others
    // (ffmpeg's "Lavc" among them) are cut here the same way.
    if (!expected.lameTag) {
        sound.dropFirst = expected.dropFirst;
        sound.soundSamples = expected.soundSamples;
    }
    Pipeline pipeline(gst_pipeline_new("convert"));
    GstElement* decoder = addFileDecoder(pipeline.get(), inputPath);
    qint64 samples = 0;
    GstElement* tail = addEncoderTail(pipeline.get(), encoding, &samples);
    GstPad* entry = gst_element_get_static_pad(tail, "sink");
    gst_pad_add_probe(
        entry, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        cutToSound, &sound, nullptr);
    gst_object_unref(entry);
    linkFirstAudioStream(decoder, tail);
    const Encoded encoded = runToEnd(pipeline.get(), [&](const QString& reason, bool missing) {
        if (!missing)
            return conversiontext::notConverted(inputPath, reason);
        const MappedFile input(inputPath);
        const DecoderPackage decoder = decoderPackage(
            input.bytes().first(qMin(input.bytes().size(), qsizetype(64))), inputPath);
        return conversiontext::decoderMissing(inputPath, decoder.format, decoder.package);
    });
    if (samples <= 0)
        throw LanguageError(conversiontext::noDecodedAudio(inputPath));
    checkWhole(encoded, expected, sound, inputPath);
    checkEncodedAs(encoded.mp3, encoding, outputPath);
    writeMp3(encoded.mp3, samples, outputPath, existing);
}

void gstreamerEncodePcmToMp3(const QByteArray& pcm, int pcmRate, const QString& outputPath,
                             Mp3Encoding encoding, ExistingFile existing)
{
    initGStreamer();
    Pipeline pipeline(gst_pipeline_new("encode"));
    GstElement* source = addElement(pipeline.get(), "appsrc");
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                        G_TYPE_STRING, "interleaved", "channels", G_TYPE_INT, 1,
                                        "rate", G_TYPE_INT, pcmRate, nullptr);
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    qint64 samples = 0;
    if (!gst_element_link(source, addEncoderTail(pipeline.get(), encoding, &samples)))
        throw LanguageError(conversiontext::elementsNotLinked());
    const QByteArray mp3 =
        runToEnd(
            pipeline.get(),
            [&](const QString& reason, bool) {
                return conversiontext::notEncoded(outputPath, reason);
            },
            [&] {
                GstBuffer* buffer = gst_buffer_new_memdup(pcm.constData(), gsize(pcm.size()));
                GST_BUFFER_PTS(buffer) = 0;
                GST_BUFFER_DURATION(buffer) =
                    gst_util_uint64_scale(guint64(pcm.size() / 2), GST_SECOND, guint64(pcmRate));
                gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
                gst_app_src_end_of_stream(GST_APP_SRC(source));
            })
            .mp3;
    checkEncodedAs(mp3, encoding, outputPath);
    writeMp3(mp3, samples, outputPath, existing);
}

QByteArray gstreamerDecodeToPcm(const QString& inputPath, int sampleRate)
{
    initGStreamer();
    Pipeline pipeline(gst_pipeline_new("decode"));
    GstElement* decoder = addFileDecoder(pipeline.get(), inputPath);
    GstElement* convert = addElement(pipeline.get(), "audioconvert");
    GstElement* resample = addElement(pipeline.get(), "audioresample");
    GstElement* filter = addElement(pipeline.get(), "capsfilter");
    GstElement* sink = addElement(pipeline.get(), "appsink", "pcm");
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "channels",
                                        G_TYPE_INT, 1, "rate", G_TYPE_INT, sampleRate, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(sink, "sync", FALSE, nullptr);
    if (!gst_element_link_many(convert, resample, filter, sink, nullptr))
        throw LanguageError(conversiontext::elementsNotLinked());
    linkFirstAudioStream(decoder, convert);
    QByteArray pcm = runToEnd(
                         pipeline.get(),
                         [&](const QString& reason, bool) {
                             return conversiontext::notConverted(inputPath, reason);
                         },
                         {}, "pcm")
                         .mp3;
    if (pcm.isEmpty())
        throw LanguageError(conversiontext::noDecodedAudio(inputPath));
    return pcm;
}

} // namespace ivr
