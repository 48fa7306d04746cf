#pragma once

#include <QString>
#include <functional>

namespace ivr {

// The media back end behind the prompt player. It is made, used and destroyed on one thread of
// its own, never the interface's: the sound system may block in any call. It lives in a module of
// its own, loaded on the first Play, because Qt Multimedia and the sound system it pulls in cost a
// fifth of the program's start and more memory than the rest of the window, and most sessions never
// play.
class MediaBackend
{
public:
    // What the back end tells about the file it plays, always from the event loop.
    enum class Event
    {
        EndOfMedia,
        Failed,   // the file cannot be read or played, or the sound system failed
        Stopped,  // playback stopped for another reason; the end of the media may still follow
        NoOutput, // there is no sound device to play to: nothing would be heard
        Loaded    // the sound system has opened the file: it can be let go without a race
    };
    using Listener = std::function<void(Event)>;

    virtual ~MediaBackend() = default;

    virtual void play(const QString& absoluteFilePath) = 0;
    // Stops and forgets the file; nothing more is told about it.
    virtual void stop() = 0;
    virtual bool atEndOfMedia() const = 0;
};

// The module's one export: a new back end that tells its events to the listener.
using MakeMediaBackend = MediaBackend* (*)(MediaBackend::Listener listener);
inline constexpr char mediaBackendModule[] = "ivrdesk_playback";
inline constexpr char makeMediaBackendSymbol[] = "ivrMakeMediaBackend";

} // namespace ivr
