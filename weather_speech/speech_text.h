// What the calendar says when a day's schedule opens: the summary of the
// day, its kana reading with the number tags the synthesiser reads as
// dates and times, and the quieter WAV that is played.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

class IReadingService;
class ISpeechSynthesiser;

struct TSpeechDay {
    int Month = 0;
    int Day = 0;
    bool Yearly = false; // the every-year entry: no almanac or forecast
    std::string Sekki, Rokuyo, Weather, Holiday;
    std::string EditorText; // the editor's text as it opens, any line breaks
};

// Of the editor's text, only this many characters are read: a few minutes
// of speech. The rest is not read.
inline constexpr std::size_t kMaxSpokenEditorChars = 1000;
// However the synthesiser paces the text, no sound is longer than this; it is
// also how long the player is given before it is stopped.
inline constexpr int kMaxSpeechMs = 5 * 60 * 1000;

// "3がつ5にちのよてい。たいあん、はれ。" followed by the editor's lines
// (their first kMaxSpokenEditorChars characters).
std::string BuildSpeechSummary(const TSpeechDay &day);

// The parts in which the reading service is asked: at most 64 characters
// each, in order, none empty.
std::vector<std::string> SplitForReading(std::string_view summary);

// The reading of the summary with the number tags; empty when the service
// cannot be opened or fails on any part, or once `cancel` is set.
std::string ReadingOf(std::string_view summary, IReadingService &service, const std::atomic<bool> *cancel = nullptr);

// The reading's clean-up and number tags: 3がつ5にち becomes
// <NUMK VAL=3 COUNTER=がつ><NUMK VAL=5 COUNTER=にち>, [21:03] becomes
// <NUMK VAL=21 COUNTER=じ><NUMK VAL=03 COUNTER=ふん>.
std::string TagNumbers(std::string_view reading);

// Every 16-bit sample after the 44-byte header halved (nearest, halves to
// even); the length stays.
void HalveWavSamples(std::string &wav);

// The WAV of a reading: "。" + reading in code page 932 at speed 100; when
// the synthesiser refuses it, the phrase "しゃべれません。"; nullopt when it
// refuses that too or `cancel` is set. The samples are already halved, and
// at most kMaxSpeechMs long.
std::optional<std::string> SynthesiseReading(std::string_view reading, ISpeechSynthesiser &synth,
                                             const std::atomic<bool> *cancel = nullptr);

} // namespace veltra
