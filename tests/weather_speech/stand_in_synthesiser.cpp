// A stand-in for a synthesiser library a person may put beside the program:
// the two functions the program looks up, answering with a fixed sound, and
// a third one the tests use to see what they were given.
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
std::string gLastKoe;
}

extern "C" {

__attribute__((visibility("default"))) unsigned char *AquesTalk_Synthe(const char *koe, int iSpeed, int *size)
{
    gLastKoe = koe ? koe : "";
    if (iSpeed != 100 || !koe || std::strstr(koe, "REFUSE"))
        return nullptr;
    static const short kSamples[] = {1000, -1000, 3, -3};
    *size = 44 + static_cast<int>(sizeof kSamples);
    auto *wav = static_cast<unsigned char *>(std::malloc(static_cast<std::size_t>(*size)));
    std::memset(wav, 0, 44);
    static const unsigned char kRiff[] = {'R', 'I', 'F', 'F'};
    std::memcpy(wav, kRiff, sizeof kRiff);
    std::memcpy(wav + 44, kSamples, sizeof kSamples);
    return wav;
}

#ifndef STAND_IN_WITHOUT_FREE
__attribute__((visibility("default"))) void AquesTalk_FreeWave(unsigned char *wav)
{
    std::free(wav);
}
#endif

__attribute__((visibility("default"))) const char *StandInLastKoe()
{
    return gLastKoe.c_str();
}
}
