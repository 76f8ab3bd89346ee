/*
 * Turns a day's entries into a summary, the summary into a tagged kana reading, and the reading
 * into WAV data. BuildSpeechSummary writes the text, ReadingOf passes it in pieces through the
 * reading service and has TagNumbers mark the numbers, and SynthesiseReading makes the sound and
 * halves its volume. The text is edited as char32_t, so limits and cuts count characters and never
 * split one. A cancel flag, which may be null, is checked between steps and handed on to the
 * synthesiser.
 */
#include "weather_speech/speech_text.h"

#include "platform/reading_service.h"
#include "platform/speech_synthesiser.h"
#include "platform/cp932.h"
#include "weather_speech/wide_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veltra {

namespace {

// Cuts from the first "[http" through the next "]", both included; without a closing bracket the
// line stays as it is.
void RemoveBracketedAddress(std::u32string &line)
{
    const std::size_t open = line.find(U"[http");
    if (open == std::u32string::npos)
        return;
    const std::size_t close = line.find(U']', open);
    if (close == std::u32string::npos)
        return;
    const std::u32string part = line.substr(open, close - open + 1);
    ReplaceAll(line, part, U"");
}

void AsciiLower(std::u32string &line)
{
    for (char32_t &c : line) {
        if (c >= U'A' && c <= U'Z')
            c += U'a' - U'A';
    }
}

} // namespace

std::string BuildSpeechSummary(const TSpeechDay &day)
{
    // がつ and にち are written in kana because TagNumbers looks for them in that form behind a
    // number.
    std::u32string s = Utf8ToWide(std::to_string(day.Month) + "がつ" + std::to_string(day.Day) + "にちのよてい。");
    // A yearly entry gets only the prefix: the day's terms, holiday and weather are left out.
    if (day.Yearly) {
        s = U"まいとし、" + s;
    } else {
        std::u32string t = Utf8ToWide(day.Sekki);
        std::u32string r = Utf8ToWide(day.Rokuyo);
        std::u32string w = Utf8ToWide(day.Weather);
        std::u32string h = Utf8ToWide(day.Holiday);
        ReplaceAll(r, U"大安", U"たいあん");
        if (!t.empty())
            t += U"、";
        if (!h.empty())
            h += U"、";
        // Only the weather words are spoken, not the temperatures after them.
        const std::size_t space = w.find(U' ');
        // "晴時々曇 12°C/3°C" leaves "晴時々曇"; a text without a space is dropped whole.
        w = space == std::u32string::npos ? std::u32string() : w.substr(0, space);
        ReplaceAll(w, U"晴", U"はれ");
        if (t.empty() && h.empty() && w.empty())
            s += r;
        else
            s += r + U"、" + t + h + w;
        // With a holiday but no weather the list ends in its separator, which must go before the
        // full stop.
        if (!s.empty() && s.back() == U'、')
            s.pop_back();
        s += U"。";
    }
    if (!day.EditorText.empty()) {
        std::u32string text = Utf8ToWide(day.EditorText);
        if (text.size() > kMaxSpokenEditorChars)
            text.resize(kMaxSpokenEditorChars);
        for (std::u32string line : SplitWideLines(text)) {
            // Lowercasing comes first so that "[HTTP" is found as well.
            AsciiLower(line);
            // Addresses are read out letter by letter; nobody wants to hear that.
            RemoveBracketedAddress(line);
            s += line + U"\r\n";
        }
        // Each line of the editor's text ends as a sentence of its own.
        ReplaceAll(s, U"\r\n", U"。");
    }
    // Done last so that spaces in the editor's text become pauses too.
    ReplaceAll(s, U"\u3000", U"、");
    ReplaceAll(s, U" ", U"、");
    return WideToUtf8(s);
}

// Cuts every 64 characters whatever stands there: 150 characters give 64, 64 and 22. An empty
// summary gives no parts.
std::vector<std::string> SplitForReading(std::string_view summary)
{
    const std::u32string s = Utf8ToWide(summary);
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < s.size(); i += 64)
        parts.push_back(WideToUtf8(s.substr(i, 64)));
    return parts;
}

// All or nothing: a cancel or one failed part gives an empty reading. Once Open has succeeded,
// every way out calls Close.
std::string ReadingOf(std::string_view summary, IReadingService &service, const std::atomic<bool> *cancel)
{
    if (!service.Open())
        return {};
    std::string reading;
    for (const std::string &part : SplitForReading(summary)) {
        std::string one;
        if ((cancel && cancel->load()) || !service.GetPhonetic(part, one)) {
            service.Close();
            return {};
        }
        reading += one;
    }
    service.Close();
    // Tagged only after joining, since a cut may fall inside a number or between it and its
    // counter.
    return TagNumbers(reading);
}

std::string TagNumbers(std::string_view readingUtf8)
{
    std::u32string r = Utf8ToWide(readingUtf8);
    ReplaceAll(r, U"づ", U"ず");
    ReplaceAll(r, U"ぢ", U"じ");
    // The full-width dot lies below the range narrowed next, so it is replaced by itself; "１．５"
    // thus becomes one number, 1.5.
    ReplaceAll(r, U"．", U".");
    for (char32_t &c : r) {
        // Maps U+FF10..U+FF5A to '0'..'z', which also narrows the full-width colon and square
        // brackets used below.
        if (c >= 0xFF10 && c <= 0xFF5A)
            c -= 0xFEE0;
    }
    // The synthesiser reads < and > as its own markup; in a reading they
    // come from the person's text (or from ＜ ＞ narrowed above) and would
    // open a tag nobody closes.
    std::erase_if(r, [](char32_t c) { return c == U'<' || c == U'>'; });
    std::u32string tagged;
    tagged.reserve(r.size() * 2);
    for (std::size_t i = 0; i < r.size();) {
        if (r[i] < U'0' || r[i] > U'9') {
            tagged += r[i++];
            continue;
        }
        std::size_t end = i + 1;
        while (end < r.size() && ((r[end] >= U'0' && r[end] <= U'9') || r[end] == U'.'))
            ++end;
        tagged += U"<NUMK VAL=" + r.substr(i, end - i) + U">";
        i = end;
    }
    // Moves the counter into the tag: "5がつ" becomes "<NUMK VAL=5 COUNTER=がつ>". The pattern finds
    // only tags made here, since the text's own > is gone.
    ReplaceAll(tagged, U">がつ", U" COUNTER=がつ>");
    ReplaceAll(tagged, U">にち", U" COUNTER=にち>");
    // A time "[10:30]" gets じ on 10 and ふん on 30; the colon and the closing bracket go with them,
    // and the last replacement drops the opening one.
    ReplaceAll(tagged, U">:", U" COUNTER=じ>");
    ReplaceAll(tagged, U">]", U" COUNTER=ふん>");
    ReplaceAll(tagged, U"[<NUMK", U"<NUMK");
    return WideToUtf8(tagged);
}

// Expects 16-bit little-endian samples behind a 44-byte header. An odd last byte stays as it is,
// and so does data too short to hold a sample.
void HalveWavSamples(std::string &wav)
{
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(wav[i]);
        const auto hi = static_cast<unsigned char>(wav[i + 1]);
        // The cast restores the sign: bytes FD FF are -3, halved to -1.5 and rounded to -2.
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
        // nearbyint under the default rounding mode takes halves to even.
        const double halved = std::clamp(std::nearbyint(sample * 0.5), -32768.0, 32767.0);
        const auto out = static_cast<std::uint16_t>(static_cast<std::int16_t>(halved));
        wav[i] = static_cast<char>(out & 0xFF);
        wav[i + 1] = static_cast<char>(out >> 8);
    }
}

// Tries the reading, then a fixed phrase saying that it cannot speak. An empty reading still goes
// to the synthesiser as a lone "。".
std::optional<std::string> SynthesiseReading(std::string_view reading, ISpeechSynthesiser &synth,
                                             const std::atomic<bool> *cancel)
{
    ISpeechSynthesiser::TLimits limits;
    limits.Cancel = cancel;
    // The player is stopped after kMaxSpeechMs at any rate; nothing longer
    // is kept.
    limits.MaxMs = kMaxSpeechMs;
    std::string wav;
    bool spoken = false;
    // A reading holding a character the code page lacks cannot be passed on;
    // the synthesiser would refuse it just the same.
    if (const auto koe = Utf8ToCp932("。" + std::string(reading)))
        spoken = synth.SyntheWithin(*koe, 100, wav, limits);
    // A cancelled run must not go on to speak the fallback phrase.
    if (!spoken && !(cancel && cancel->load())) {
        // Drops whatever the failed attempt may have left.
        wav.clear();
        // Dereferenced unchecked, so the phrase must stay within code page 932.
        spoken = synth.SyntheWithin(*Utf8ToCp932("しゃべれません。"), 100, wav, limits);
    }
    if (!spoken)
        return std::nullopt;
    HalveWavSamples(wav);
    return wav;
}

} // namespace veltra
