/*
 * Exports the module's table of makers under the name the program looks up.
 */
#include "platform/media_module_parts.h"

extern "C" __attribute__((visibility("default"))) const veltra::TMediaModule *VeltraMediaModule()
{
    // Filled by position, so the order must follow the fields of TMediaModule.
    static const veltra::TMediaModule module{
        &veltra::NewQtHttpClient,          &veltra::NewQtSoundPlayer,   &veltra::NewEspeakSynthesiser,
        &veltra::NewMecabReadingService,   &veltra::NewQtNetworkWatch,  &veltra::NewQtDavClient,
        &veltra::NewQtKeychainSecretStore, &veltra::DrawSvgAsPngWithQt,
    };
    return &module;
}
