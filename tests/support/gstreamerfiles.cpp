/*
 * Writes a test tone to a file through a GStreamer pipeline: a test source with fixed caps,
 * conversion and resampling, the elements named in chain, then a file sink. It returns the name of
 * the first element in chain that is not installed, before anything is built, so that a caller can
 * tell a missing plugin from a failure. An empty result means the tone was written or a test
 * failure was recorded.
 */
#include "support/gstreamerfiles.h"

#include <QFile>
#include <QTest>
#include <gst/gst.h>

namespace ivr::test {

QString gstreamerTone(const QString& path, const QStringList& chain, int sampleRate,
                      int milliseconds)
{
    gst_init(nullptr, nullptr);
    for (const QString& name : chain) {
        if (GstElementFactory* factory = gst_element_factory_find(name.toLatin1().constData()))
            gst_object_unref(factory);
        else
            return name;
    }
    GstElement* pipeline = gst_pipeline_new("tone");
    // The pipeline takes over the reference to each element, so releasing the pipeline at the end
    // releases them too.
    auto add = [&](const char* factory) {
        GstElement* element = gst_element_factory_make(factory, nullptr);
        gst_bin_add(GST_BIN(pipeline), element);
        return element;
    };
    // Buffers of 10 ms each, so that the tone ends exactly where it was asked to.
    GstElement* source = add("audiotestsrc");
    // The limit on buffers is what ends the stream. At 8000 Hz, 500 ms are 50 buffers of 80
    // samples; both divisions round down, so 505 ms would also give 50.
    g_object_set(source, "samplesperbuffer", sampleRate / 100, "num-buffers", milliseconds / 10,
                 nullptr);
    GstElement* filter = add("capsfilter");
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                        G_TYPE_INT, sampleRate, "channels", G_TYPE_INT, 1, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement* previous = filter;
    bool linked = gst_element_link(source, filter);
    // These two let an encoder in chain work with another sample format or rate than the source
    // delivers.
    for (const char* factory : {"audioconvert", "audioresample"}) {
        GstElement* element = add(factory);
        linked = linked && gst_element_link(previous, element);
        previous = element;
    }
    for (const QString& name : chain) {
        GstElement* element = add(name.toLatin1().constData());
        linked = linked && gst_element_link(previous, element);
        previous = element;
    }
    GstElement* sink = add("filesink");
    g_object_set(sink, "location", QFile::encodeName(path).constData(), nullptr);
    linked = linked && gst_element_link(previous, sink);

    bool written = false;
    if (linked && gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        GstBus* bus = gst_element_get_bus(pipeline);
        // Waits until the end of the stream has reached the sink, or an error comes. After 60
        // seconds without either, message is null and the tone counts as not written.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        written = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
    }
    // A pipeline must be back in the NULL state before its last reference goes; this also closes
    // the output file.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!written)
        QTest::qFail(qPrintable(QStringLiteral("GStreamer could not write ") + path), __FILE__,
                     __LINE__);
    return QString();
}

} // namespace ivr::test
