// The parts of the program that only the forecast, the version check, the
// speech and the CalDAV sync need: HTTP (Qt Network and its TLS), playback
// (Qt Multimedia and the sound server's libraries), the reading and the
// voice, the drawing of the forecast's pictures (Qt SVG) and the desktop's
// secret store (QtKeychain). They live in a module of their own, loaded the
// first time one of them is asked for, so that a calendar that just sits on
// the desktop neither holds them (about 4 MiB) nor loads them at its start.
#pragma once

#include "platform/dav_client.h"
#include "platform/http_client.h"
#include "platform/network_watch.h"
#include "platform/reading_service.h"
#include "platform/secret_store.h"
#include "platform/sound_player.h"
#include "platform/speech_synthesiser.h"

namespace veltra {

// What the module gives; every function may return null.
struct TMediaModule {
    IHttpClient *(*NewHttpClient)();
    ISoundPlayer *(*NewSoundPlayer)();
    ISpeechSynthesiser *(*NewEspeakSynthesiser)();
    IReadingService *(*NewReadingService)();
    INetworkWatch *(*NewNetworkWatch)();
    IDavClient *(*NewDavClient)();
    ISecretStore *(*NewDesktopSecretStore)();
    // PNG bytes of an SVG picture drawn at width x height; false when the
    // picture cannot be drawn.
    bool (*DrawSvgAsPng)(const std::string &svg, int width, int height, std::string &png);
};

// The module: linked into the program itself (tests), or loaded from beside
// the program or from its installed place; null when it cannot be loaded.
const TMediaModule *MediaModule();

inline constexpr const char *kMediaModuleFile = "libveltra-media.so";

// Through the module; empty when the module or the picture fails.
std::string DrawSvgAsPng(const std::string &svg, int width, int height);

} // namespace veltra

// The module's one entry point.
extern "C" const veltra::TMediaModule *VeltraMediaModule();
