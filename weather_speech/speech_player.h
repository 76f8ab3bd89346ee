// Speaking a day's summary when its schedule opens: the synthesiser is
// chosen and loaded on first use; the reading, the sound and its file are
// made on a thread of their own, so the editor opens at once whatever the
// length of the text, and the sound plays on in the background while the
// person works in the editor.
#pragma once

#include "platform/reading_service.h"
#include "platform/sound_player.h"
#include "platform/speech_synthesiser.h"
#include "weather_speech/speech_text.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QTimer;

namespace veltra {

// A synthesiser library the person may put beside the program; it is used
// instead of the built-in voice when present.
inline constexpr const char *kSynthesiserLibrary = "/f1/libAquesTalk.so";

class TSpeech : public QObject {
    Q_OBJECT
public:
    TSpeech(QString folda, QString dataFolda, std::function<void(const QString &)> showMessage,
            QObject *parent = nullptr);
    ~TSpeech() override;

    // Builds the summary and starts reading, synthesising and writing
    // "Speak.wav" off this thread; Spoken follows once it plays. Does
    // nothing while the last summary is still being made or still plays.
    void Speak(const TSpeechDay &day);
    bool Playing() const { return FPlaying; }
    bool Making() const { return FWorker.joinable(); }
    // Ends the making of a sound at once: nothing is written or played.
    void Cancel();

    // Seams for tests: their own reading service, no sound card.
    void SetReadingService(std::unique_ptr<IReadingService> service) { FReading = std::move(service); }
    void SetPlaybackEnabled(bool on) { FPlaybackEnabled = on; }
    QString WavPath() const { return FDataFolda + QStringLiteral("/Speak.wav"); }

signals:
    // The sound was written; `played` is false when it could not be started.
    void Spoken(bool played);
    void PlaybackEnded();

private:
    ISpeechSynthesiser *Synthesiser();
    void Made(int run, bool written, int durationMs);
    void Play(int durationMs);
    void StopPlayer();

    QString FFolda, FDataFolda;
    std::function<void(const QString &)> FShowMessage;
    std::unique_ptr<IReadingService> FReading;
    TLibrarySynthesiser FLibrary;
    std::unique_ptr<ISpeechSynthesiser> FEspeak;
    std::unique_ptr<ISoundPlayer> FPlayer;
    QTimer *FGuard = nullptr;
    bool FPlaying = false;
    bool FPlaybackEnabled = true;
    // The making of the current sound; while it runs the worker alone uses
    // the reading service and the synthesiser.
    std::thread FWorker;
    std::atomic<bool> FCancel{false};
    int FRun = 0; // which Speak the answer on the interface thread is for
};

} // namespace veltra
