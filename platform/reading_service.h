// The service that gives the kana reading of Japanese text. The speech
// reads the reading aloud rather than the text, because the synthesiser
// only knows kana, digits and a few signs.
#pragma once

#include <memory>
#include <string>

namespace veltra {

class IReadingService {
public:
    virtual ~IReadingService() = default;
    virtual bool Open() = 0;
    // The reading of `text` in hiragana (UTF-8); false when the service
    // could not give one.
    virtual bool GetPhonetic(const std::string &text, std::string &reading) = 0;
    virtual void Close() = 0;
};

// The morphological analyser with its Japanese dictionary; null when the
// library is not part of the build.
std::unique_ptr<IReadingService> CreateMecabReadingService();

} // namespace veltra
