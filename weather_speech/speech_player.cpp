#include "weather_speech/speech_player.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace veltra {

namespace {

const char *const kNoVoice = "声のデータが存在しないためしゃべることができません。";

// How long the sound lasts, from its header's byte rate.
int WavDurationMs(const std::string &wav)
{
    if (wav.size() <= 44)
        return 0;
    std::uint32_t byteRate = 0;
    for (int i = 0; i < 4; ++i)
        byteRate |= static_cast<std::uint32_t>(static_cast<unsigned char>(wav[28 + i])) << (8 * i);
    if (byteRate == 0)
        byteRate = 16000;
    return static_cast<int>(std::min<std::uint64_t>((wav.size() - 44) * 1000ull / byteRate, kMaxSpeechMs));
}

} // namespace

TSpeech::TSpeech(QString folda, QString dataFolda, std::function<void(const QString &)> showMessage, QObject *parent)
    : QObject(parent), FFolda(std::move(folda)), FDataFolda(std::move(dataFolda)), FShowMessage(std::move(showMessage)),
      FGuard(new QTimer(this))
{
    FGuard->setSingleShot(true);
    connect(FGuard, &QTimer::timeout, this, &TSpeech::StopPlayer);
}

TSpeech::~TSpeech()
{
    Cancel();
    if (FPlayer)
        FPlayer->Stop();
}

void TSpeech::Cancel()
{
    if (!FWorker.joinable())
        return;
    FCancel = true;
    FWorker.join();
    // Its answer, perhaps already posted, is for a run that is over.
    ++FRun;
}

ISpeechSynthesiser *TSpeech::Synthesiser()
{
    const QString library = FFolda + QString::fromLatin1(kSynthesiserLibrary);
    if (QFileInfo::exists(library)) {
        switch (FLibrary.Load(library.toStdString())) {
        case TLibrarySynthesiser::TLoad::Loaded:
            return &FLibrary;
        case TLibrarySynthesiser::TLoad::NotLoaded:
        case TLibrarySynthesiser::TLoad::MissingFunction:
            FShowMessage(QString::fromUtf8(kNoVoice));
            return nullptr;
        }
    }
    if (!FEspeak)
        FEspeak = CreateEspeakSynthesiser();
    if (!FEspeak)
        FShowMessage(QString::fromUtf8(kNoVoice));
    return FEspeak.get();
}

void TSpeech::Speak(const TSpeechDay &day)
{
    // The sound of the last opening is still being made or still playing:
    // this one stays quiet.
    if (FPlaying || FWorker.joinable())
        return;
    ISpeechSynthesiser *synth = Synthesiser();
    if (!synth)
        return;
    if (!FReading)
        FReading = CreateMecabReadingService();
    FCancel = false;
    const int run = ++FRun;
    FWorker = std::thread([this, run, synth, summary = BuildSpeechSummary(day), reading = FReading.get(),
                           path = WavPath().toStdString()] {
        const std::string kana = reading ? ReadingOf(summary, *reading, &FCancel) : std::string();
        const auto wav = FCancel ? std::nullopt : SynthesiseReading(kana, *synth, &FCancel);
        bool written = false;
        if (wav && !FCancel) {
            try {
                WriteFileAtomically(path, *wav);
                written = true;
            } catch (const TFileError &) {
                // No speech this time; the person is not bothered with it.
            }
        }
        const int durationMs = wav ? WavDurationMs(*wav) : 0;
        // Answered on the interface thread; a TSpeech gone by then joined
        // this thread first, and Qt drops what was posted to it.
        QMetaObject::invokeMethod(
            this, [this, run, written, durationMs] { Made(run, written, durationMs); }, Qt::QueuedConnection);
    });
}

void TSpeech::Made(int run, bool written, int durationMs)
{
    if (run != FRun)
        return;
    if (FWorker.joinable())
        FWorker.join();
    if (written)
        Play(durationMs);
}

void TSpeech::Play(int durationMs)
{
    if (!FPlaybackEnabled) {
        emit Spoken(false);
        return;
    }
    if (!FPlayer)
        FPlayer = CreateSoundPlayer();
    if (!FPlayer) {
        emit Spoken(false);
        return;
    }
    FPlaying = true;
    FPlayer->Play(WavPath(), [this] { StopPlayer(); });
    // A sound server that neither plays nor reports an error must not keep
    // every later summary quiet.
    FGuard->start(durationMs + 3000);
    emit Spoken(true);
}

void TSpeech::StopPlayer()
{
    if (!FPlayer || !FPlaying)
        return;
    FPlaying = false;
    FGuard->stop();
    // Lets go of "Speak.wav" for the next summary.
    FPlayer->Stop();
    emit PlaybackEnded();
}

} // namespace veltra
