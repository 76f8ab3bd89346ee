/*
 * Turns phonetic text into WAV bytes through two functions looked up in a shared library at run
 * time. Load has to find both before Synthe does anything, and the destructor closes the library,
 * after which neither pointer may be called. SyntheWithin, the default for synthesisers that work
 * in one call, runs Synthe and shortens the result with CutWav.
 */
#include "platform/speech_synthesiser.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

namespace veltra {

TLibrarySynthesiser::~TLibrarySynthesiser()
{
    if (FHandle)
        ::dlclose(FHandle);
}

TLibrarySynthesiser::TLoad TLibrarySynthesiser::Load(const std::string &path)
{
    if (FHandle)
        return Usable() ? TLoad::Loaded : TLoad::MissingFunction;
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call.
    FHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle)
        return TLoad::NotLoaded;
    FSynthe = reinterpret_cast<TSynthe>(::dlsym(FHandle, "AquesTalk_Synthe"));
    if (FSynthe)
        FFreeWave = reinterpret_cast<TFreeWave>(::dlsym(FHandle, "AquesTalk_FreeWave"));
    return Usable() ? TLoad::Loaded : TLoad::MissingFunction;
}

bool TLibrarySynthesiser::Synthe(std::string_view koe, int speed, std::string &wav)
{
    if (!Usable())
        return false;
    const std::string text(koe); // the library wants it zero-terminated
    int size = 0;
    unsigned char *data = FSynthe(text.c_str(), speed, &size);
    if (!data)
        return false;
    // The buffer comes from the library, so its bytes are copied before FFreeWave gives it back.
    if (size > 0)
        wav.assign(reinterpret_cast<const char *>(data), static_cast<std::size_t>(size));
    else
        wav.clear();
    FFreeWave(data);
    return true;
}

bool ISpeechSynthesiser::SyntheWithin(std::string_view koe, int speed, std::string &wav, const TLimits &limits)
{
    if (limits.Cancel && limits.Cancel->load())
        return false;
    if (!Synthe(koe, speed, wav))
        return false;
    CutWav(wav, limits.MaxMs);
    // A cancel that arrives while Synthe runs cannot interrupt it but still makes the call fail,
    // with `wav` already filled.
    return !(limits.Cancel && limits.Cancel->load());
}

void CutWav(std::string &wav, int maxMs)
{
    if (wav.size() <= 44 || maxMs < 0)
        return;
    std::uint32_t byteRate = 0;
    for (int i = 0; i < 4; ++i)
        byteRate |= static_cast<std::uint32_t>(static_cast<unsigned char>(wav[28 + i])) << (8 * i);
    if (byteRate == 0)
        return;
    // The product needs 64 bits. Clearing the lowest bit keeps 16-bit samples whole: 44100 bytes a
    // second for 15 ms gives 661, cut to 660.
    const std::uint64_t most =
        (static_cast<std::uint64_t>(byteRate) * static_cast<std::uint64_t>(maxMs) / 1000) & ~1ull;
    if (wav.size() - 44 > most)
        wav.resize(44 + static_cast<std::size_t>(most));
}

std::string UntagNumbers(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t tag = text.find("<NUMK VAL=", i);
        if (tag == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, tag - i));
        const std::size_t end = text.find('>', tag);
        if (end == std::string_view::npos) {
            out.append(text.substr(tag));
            break;
        }
        std::string_view inner = text.substr(tag + 10, end - tag - 10);
        const std::size_t counter = inner.find(" COUNTER=");
        // Without a counter the position is npos, so this takes all of `inner`.
        out.append(inner.substr(0, counter));
        if (counter != std::string_view::npos)
            out.append(inner.substr(counter + 9));
        i = end + 1;
    }
    return out;
}

} // namespace veltra
