// Plays a WAV file through the desktop's sound server.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace veltra {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts the file; `ended` is called later on this thread when the sound
    // stopped or could not be played.
    virtual void Play(const QString &wavPath, std::function<void()> ended) = 0;
    // Stops and lets go of the file.
    virtual void Stop() = 0;
};

// Null without the media module.
std::unique_ptr<ISoundPlayer> CreateSoundPlayer();

} // namespace veltra
