#include "platform/media_module_parts.h"

#include <QMetaObject>
#include <QSoundEffect>
#include <QUrl>

namespace veltra {

namespace {

// A sound effect plays the WAV itself through the sound server; a media
// pipeline would need decoder plugins a desktop may lack.
class TQtSoundPlayer final : public ISoundPlayer {
public:
    TQtSoundPlayer()
    {
        QObject::connect(&FEffect, &QSoundEffect::playingChanged, &FEffect, [this] {
            if (!FEffect.isPlaying())
                Ended();
        });
        QObject::connect(&FEffect, &QSoundEffect::statusChanged, &FEffect, [this] {
            if (FEffect.status() == QSoundEffect::Error)
                Ended();
        });
    }
    ~TQtSoundPlayer() override { FEffect.stop(); }

    void Play(const QString &wavPath, std::function<void()> ended) override
    {
        FEnded = std::move(ended);
        FEffect.setSource(QUrl::fromLocalFile(wavPath));
        FEffect.play();
    }
    void Stop() override
    {
        FEnded = nullptr;
        FEffect.stop();
        FEffect.setSource(QUrl());
    }

private:
    void Ended()
    {
        // Not from inside the effect's own signal: it is being changed.
        if (auto ended = std::move(FEnded)) {
            FEnded = nullptr;
            QMetaObject::invokeMethod(&FEffect, std::move(ended), Qt::QueuedConnection);
        }
    }

    QSoundEffect FEffect;
    std::function<void()> FEnded;
};

} // namespace

ISoundPlayer *NewQtSoundPlayer()
{
    return new TQtSoundPlayer;
}

} // namespace veltra
