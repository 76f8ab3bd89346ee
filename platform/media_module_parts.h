// Inside the media module: the makers its entry point hands out.
#pragma once

#include "platform/media_module.h"

namespace veltra {

IHttpClient *NewQtHttpClient();
ISoundPlayer *NewQtSoundPlayer();
ISpeechSynthesiser *NewEspeakSynthesiser();
IReadingService *NewMecabReadingService();
INetworkWatch *NewQtNetworkWatch();
IDavClient *NewQtDavClient();
ISecretStore *NewQtKeychainSecretStore();
bool DrawSvgAsPngWithQt(const std::string &svg, int width, int height, std::string &png);

} // namespace veltra
