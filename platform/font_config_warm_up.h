// Reads the desktop's font configuration on a second thread while the toolkit
// connects to the display, so the first month does not wait for it.
#pragma once

#include <thread>

namespace veltra {

class TFontConfigWarmUp {
public:
    TFontConfigWarmUp();
    ~TFontConfigWarmUp();
    TFontConfigWarmUp(const TFontConfigWarmUp &) = delete;
    TFontConfigWarmUp &operator=(const TFontConfigWarmUp &) = delete;

    // Returns once the configuration is read; the fonts may be asked for then.
    void Wait();

private:
    std::thread FThread;
};

} // namespace veltra
