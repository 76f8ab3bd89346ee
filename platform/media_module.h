// The parts of the program that only the forecast, the version check and the
// speech need: HTTP (Qt Network and its TLS), playback (Qt Multimedia and the
// sound server's libraries), the reading and the voice. They live in a module
// of their own, loaded the first time one of them is asked for, so that a
// calendar that just sits on the desktop does not hold them (about 4 MiB).
#pragma once

#include "platform/dav_client.h"
#include "platform/http_client.h"
#include "platform/network_watch.h"
#include "platform/reading_service.h"
#include "platform/sound_player.h"
#include "platform/speech_synthesiser.h"

namespace veltra {

// What the module gives; every function may return null.
struct TMediaModule {
    THttpClient *(*NewHttpClient)();
    ISoundPlayer *(*NewSoundPlayer)();
    ISpeechSynthesiser *(*NewEspeakSynthesiser)();
    IReadingService *(*NewReadingService)();
    INetworkWatch *(*NewNetworkWatch)();
    IDavClient *(*NewDavClient)();
};

// The module: linked into the program itself (tests), or loaded from beside
// the program or from its installed place; null when it cannot be loaded.
const TMediaModule *MediaModule();

inline constexpr const char *kMediaModuleFile = "libveltra-media.so";

} // namespace veltra

// The module's one entry point.
extern "C" const veltra::TMediaModule *VeltraMediaModule();
