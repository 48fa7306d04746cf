#pragma once

#include <QObject>
#include <QString>

namespace ivr {

// Plays one prompt file at a time and reports how playback ended, with the notify codes the
// editors act on: 1 finished, 2 superseded, 4 aborted, 8 failed, 16 no sound device to play to.
class PromptPlayer : public QObject
{
    Q_OBJECT
public:
    enum Notify { Successful = 1, Superseded = 2, Aborted = 4, Failure = 8, NoSoundDevice = 16 };

    using QObject::QObject;
    ~PromptPlayer() override = default;

    virtual void open(const QString& filePath) = 0; // "Open" of that file
    virtual void play() = 0;
    virtual void close() = 0;

signals:
    void done(int notifyCode);
};

} // namespace ivr
