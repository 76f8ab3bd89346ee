#include "weather_speech/speech_player.h"

#include "settings/atomic_file.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace veltra {

namespace {
const char *const kNoVoice = "声のデータが存在しないためしゃべることができません。";
}

TSpeech::TSpeech(QString folda, QString dataFolda, std::function<void(const QString &)> showMessage,
                 QObject *parent)
    : QObject(parent), FFolda(std::move(folda)), FDataFolda(std::move(dataFolda)),
      FShowMessage(std::move(showMessage))
{
}

TSpeech::~TSpeech()
{
    if (FPlayer)
        FPlayer->stop();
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
    // The sound of the last opening is still playing: this one stays quiet.
    if (FPlaying)
        return;
    ISpeechSynthesiser *synth = Synthesiser();
    if (!synth)
        return;
    if (!FReading)
        FReading = CreateMecabReadingService();
    const std::string summary = BuildSpeechSummary(day);
    const std::string reading = FReading ? ReadingOf(summary, *FReading) : std::string();
    const auto wav = SynthesiseReading(reading, *synth);
    if (!wav)
        return;
    try {
        WriteFileAtomically(WavPath().toStdString(), *wav);
    } catch (const TFileError &) {
        // No speech this time; the person is not bothered with it.
        return;
    }
    QCoreApplication::processEvents();
    Play();
}

void TSpeech::Play()
{
    if (!FPlaybackEnabled) {
        emit Spoken(false);
        return;
    }
    if (!FPlayer) {
        FPlayer = new QMediaPlayer(this);
        FAudio = new QAudioOutput(this);
        FPlayer->setAudioOutput(FAudio);
        connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // Not from inside the player's own signal: it is being changed.
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                QMetaObject::invokeMethod(this, &TSpeech::StopPlayer, Qt::QueuedConnection);
        });
        connect(FPlayer, &QMediaPlayer::errorOccurred, this,
                [this] { QMetaObject::invokeMethod(this, &TSpeech::StopPlayer, Qt::QueuedConnection); });
    }
    FPlayer->setSource(QUrl::fromLocalFile(WavPath()));
    FPlaying = true;
    FPlayer->play();
    emit Spoken(true);
}

void TSpeech::StopPlayer()
{
    if (!FPlayer || !FPlaying)
        return;
    FPlaying = false;
    FPlayer->stop();
    // Lets go of "Speak.wav" for the next summary.
    FPlayer->setSource(QUrl());
    emit PlaybackEnded();
}

} // namespace veltra
