/*
 * Turns Japanese text into its hiragana reading with MeCab. Open creates the tagger; GetPhonetic
 * walks the words MeCab splits the text into, picks each one's reading out of its comma-separated
 * features and converts the joined string from katakana once at the end. The tagger is the only
 * state kept between calls, so GetPhonetic returns false until Open has succeeded and again after
 * Close.
 */
#include "platform/media_module_parts.h"

#include <mecab.h>

#include <string_view>
#include <vector>

namespace veltra {

namespace {

// The IPA dictionary's features end with the reading in katakana at field 7;
// other dictionaries order their fields differently, so it is asked for by
// name whenever it is installed.
constexpr const char *kIpadicUtf8 = "/var/lib/mecab/dic/ipadic-utf8";
constexpr int kReadingField = 7;

// Skips `index` commas and takes the text up to the next one or the end: "a,b,c" with index 1
// gives "b". Too few fields give an empty string, which GetPhonetic treats as a word without a
// reading.
std::string FeatureField(std::string_view feature, int index)
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = feature.find(',', start);
        if (start == std::string_view::npos)
            return {};
        ++start;
    }
    const std::size_t end = feature.find(',', start);
    return std::string(feature.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Katakana U+30A1..U+30F6 to hiragana; the long-vowel mark and everything
// else stay.
std::string KatakanaToHiragana(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 == 0xE3 && i + 2 < s.size()) {
            const unsigned c = ((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                               (static_cast<unsigned char>(s[i + 2]) & 0x3F);
            // Hiragana lies 0x60 below: ア, U+30A2 (E3 82 A2), becomes あ, U+3042 (E3 81 82). Both
            // take three bytes.
            if (c >= 0x30A1 && c <= 0x30F6) {
                const unsigned h = c - 0x60;
                out.push_back(static_cast<char>(0xE0 | (h >> 12)));
                out.push_back(static_cast<char>(0x80 | ((h >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (h & 0x3F)));
                i += 3;
                continue;
            }
        }
        // Copying single bytes keeps other characters whole, since 0xE3 is never a continuation
        // byte in UTF-8.
        out.push_back(s[i++]);
    }
    return out;
}

class TMecabReading final : public IReadingService {
public:
    ~TMecabReading() override { Close(); }

    bool Open() override
    {
        // A repeated Open would otherwise leak the earlier tagger.
        Close();
        FTagger = mecab_new2((std::string("-d ") + kIpadicUtf8).c_str());
        if (!FTagger)
            FTagger = mecab_new2("");
        return FTagger != nullptr;
    }

    bool GetPhonetic(const std::string &text, std::string &reading) override
    {
        reading.clear();
        if (!FTagger)
            return false;
        const mecab_node_t *node = mecab_sparse_tonode2(FTagger, text.data(), text.size());
        if (!node)
            return false;
        for (; node; node = node->next) {
            if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
                continue;
            // The surface is not null-terminated, so its length has to bound it.
            const std::string_view surface(node->surface, node->length);
            const std::string field = FeatureField(node->feature ? node->feature : "", kReadingField);
            // Digits, Latin letters and signs have no reading and stay as written.
            reading += (field.empty() || field == "*") ? std::string(surface) : field;
        }
        reading = KatakanaToHiragana(reading);
        return true;
    }

    void Close() override
    {
        if (FTagger)
            mecab_destroy(FTagger);
        FTagger = nullptr;
    }

private:
    mecab_t *FTagger = nullptr;
};

} // namespace

IReadingService *NewMecabReadingService()
{
    return new TMecabReading;
}

} // namespace veltra
