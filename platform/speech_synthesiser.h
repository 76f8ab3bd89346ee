// The speech synthesiser: phonetic text in, a WAV file in memory out.
#pragma once

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace veltra {

class ISpeechSynthesiser {
public:
    virtual ~ISpeechSynthesiser() = default;
    // `koe` is the phonetic text in code page 932: kana, the signs "。" and
    // "、", and the number tags <NUMK VAL=... COUNTER=...>. `speed` 100 is
    // the normal pace. On success `wav` holds a whole WAV file (44-byte
    // header, then 16-bit samples); false when the text cannot be spoken.
    virtual bool Synthe(std::string_view koe, int speed, std::string &wav) = 0;

    // Bounds of one synthesis, for a synthesiser that makes its sound piece
    // by piece: `Cancel` set ends it at once (and it fails); past `MaxMs`
    // of sound it ends there, so what is kept is what is played.
    struct TLimits {
        const std::atomic<bool> *Cancel = nullptr;
        int MaxMs = std::numeric_limits<int>::max();
    };
    // Like Synthe, within `limits`; one that makes its sound in one call
    // checks them only before it starts and cuts the result.
    virtual bool SyntheWithin(std::string_view koe, int speed, std::string &wav, const TLimits &limits);
};

// The WAV's samples cut to `maxMs` by its header's byte rate (the header's
// sizes are not rewritten: players go by the file's end).
void CutWav(std::string &wav, int maxMs);

// espeak-ng's Japanese voice; null when it cannot be started.
std::unique_ptr<ISpeechSynthesiser> CreateEspeakSynthesiser();

// A library the person put beside the program that exports
// AquesTalk_Synthe and AquesTalk_FreeWave.
class TLibrarySynthesiser : public ISpeechSynthesiser {
public:
    enum class TLoad { Loaded, NotLoaded, MissingFunction };
    TLibrarySynthesiser() = default;
    ~TLibrarySynthesiser() override;
    TLibrarySynthesiser(const TLibrarySynthesiser &) = delete;
    TLibrarySynthesiser &operator=(const TLibrarySynthesiser &) = delete;

    // NotLoaded leaves nothing open, so a later call can try again; with
    // MissingFunction the library stays open and is not tried again.
    TLoad Load(const std::string &path);
    bool Usable() const { return FSynthe && FFreeWave; }
    bool Synthe(std::string_view koe, int speed, std::string &wav) override;

private:
    using TSynthe = unsigned char *(*)(const char *koe, int iSpeed, int *size);
    using TFreeWave = void (*)(unsigned char *wav);
    void *FHandle = nullptr;
    TSynthe FSynthe = nullptr;
    TFreeWave FFreeWave = nullptr;
};

// Turns the number tags into plain digits and counters for a synthesiser
// that reads numbers by itself: <NUMK VAL=21 COUNTER=じ> becomes 21じ.
std::string UntagNumbers(std::string_view text);

} // namespace veltra
