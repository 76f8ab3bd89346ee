#include "platform/font_config_warm_up.h"

#include <fontconfig/fontconfig.h>

namespace veltra {

// Parsing the configuration and mapping the font caches costs 10 to 20 ms,
// nearly all of the font list's first use. The library builds its
// configuration once for the process: a second caller racing this one gets
// the same result, only without the head start.
TFontConfigWarmUp::TFontConfigWarmUp() : FThread([] { FcInit(); }) {}

TFontConfigWarmUp::~TFontConfigWarmUp()
{
    Wait();
}

void TFontConfigWarmUp::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

} // namespace veltra
