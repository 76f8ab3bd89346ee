/*
 * Turns CP932 speech text into a WAV file in memory with espeak-ng. NewEspeakSynthesiser starts
 * the engine once per process and records the outcome in gSampleRate, which SyntheWithin checks
 * before speaking. Under gEspeakMutex, espeak_Synth hands its sound piece by piece to
 * CollectSamples, which gathers it in a TCollect until the text ends, the caller cancels or the
 * size limit is reached. WavFile then puts the header in front.
 */
#include "platform/media_module_parts.h"

#include "platform/cp932.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace veltra {

namespace {

// espeak-ng keeps one engine per process and is not reentrant.
std::mutex gEspeakMutex;
// A positive value is the engine's sample rate in Hz. Read and written only under gEspeakMutex.
int gSampleRate = 0; // 0: not started, -1: failed for good

struct TCollect {
    std::string Pcm;
    ISpeechSynthesiser::TLimits Limits;
    std::size_t MaxBytes = 0; // of samples, from Limits.MaxMs
    bool Cancelled = false;
};

// espeak-ng hands over its sound a fraction of a second at a time; a
// non-zero answer ends the synthesis there.
int CollectSamples(short *samples, int count, espeak_EVENT *events)
{
    // The pointer given to espeak_Synth comes back in the events; without it there is nowhere to
    // store samples, and synthesis simply goes on.
    auto *out = static_cast<TCollect *>(events ? events->user_data : nullptr);
    if (!out)
        return 0;
    if (out->Limits.Cancel && out->Limits.Cancel->load()) {
        out->Cancelled = true;
        return 1;
    }
    if (samples && count > 0)
        out->Pcm.append(reinterpret_cast<const char *>(samples), static_cast<std::size_t>(count) * 2);
    // Reaching the limit is not a failure: the sound is cut to exactly MaxBytes and SyntheWithin
    // still returns it. A cancelled run returns false.
    if (out->Pcm.size() >= out->MaxBytes) {
        out->Pcm.resize(out->MaxBytes);
        return 1;
    }
    return 0;
}

// Writes the low byte first, as WAV requires: 22050 (0x5622) in 4 bytes becomes 22 56 00 00.
void PutLe(std::string &s, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string WavFile(const std::string &pcm, int rate)
{
    std::string wav;
    wav.reserve(44 + pcm.size());
    wav += "RIFF";
    // This size leaves out the first 8 bytes of the file, hence 36 and not the full 44 bytes of
    // header.
    PutLe(wav, static_cast<std::uint32_t>(36 + pcm.size()), 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2); // PCM
    PutLe(wav, 1, 2); // mono
    PutLe(wav, static_cast<std::uint32_t>(rate), 4);
    PutLe(wav, static_cast<std::uint32_t>(rate * 2), 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, static_cast<std::uint32_t>(pcm.size()), 4);
    wav += pcm;
    return wav;
}

class TEspeakSynthesiser : public ISpeechSynthesiser {
public:
    bool Synthe(std::string_view koe, int speed, std::string &wav) override
    {
        return SyntheWithin(koe, speed, wav, {});
    }

    bool SyntheWithin(std::string_view koe, int speed, std::string &wav, const TLimits &limits) override
    {
        const auto utf8 = Cp932ToUtf8(koe);
        if (!utf8)
            return false;
        const std::string text = UntagNumbers(*utf8);
        std::lock_guard lock(gEspeakMutex);
        if (gSampleRate <= 0)
            return false;
        // 100 is the normal pace; espeak-ng counts words per minute.
        espeak_SetParameter(espeakRATE, espeakRATE_NORMAL * speed / 100, 0);
        TCollect collect;
        collect.Limits = limits;
        // At 22050 Hz, 15 ms gives 22050 * 2 * 15 / 1000 = 661 bytes; clearing the lowest bit
        // makes it 660, so no 16-bit sample is cut in half. The product is taken in 64 bits
        // because 60000 ms would already exceed a 32-bit int.
        collect.MaxBytes = static_cast<std::size_t>(static_cast<std::uint64_t>(gSampleRate) * 2 *
                                                    static_cast<std::uint64_t>(std::max(0, limits.MaxMs)) / 1000) &
                           ~std::size_t{1};
        // In synchronous mode this returns after the last callback, so `collect` may live on the
        // stack. The size includes the terminating zero.
        const espeak_ERROR rc =
            espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &collect);
        if (rc != EE_OK || collect.Cancelled || collect.Pcm.empty())
            return false;
        wav = WavFile(collect.Pcm, gSampleRate);
        return true;
    }
};

} // namespace

ISpeechSynthesiser *NewEspeakSynthesiser()
{
    std::lock_guard lock(gEspeakMutex);
    // Only the first call starts the engine. A missing voice also stores -1, so later calls return
    // null without trying again.
    if (gSampleRate == 0) {
        gSampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (gSampleRate <= 0) {
            gSampleRate = -1;
        } else {
            espeak_SetSynthCallback(CollectSamples);
            if (espeak_SetVoiceByName("ja") != EE_OK)
                gSampleRate = -1;
        }
    }
    if (gSampleRate <= 0)
        return nullptr;
    return new TEspeakSynthesiser;
}

} // namespace veltra
