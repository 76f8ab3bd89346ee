/*
 * Checks the way from a day's entries to sound, one step at a time and without a real reading
 * service or synthesiser. A summary is built, its reading is asked for in parts, numbers in the
 * reading are tagged, and the tagged text becomes samples that are halved and cut to a longest
 * length. Two fakes record what they were asked, so a test can show that a failure or a cancel
 * stopped further calls. Expected sound is built by the same small WAV helper the fake synthesiser
 * answers with.
 */
#include "weather_speech/speech_text.h"

#include "platform/reading_service.h"
#include "platform/speech_synthesiser.h"
#include "platform/cp932.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

namespace veltra {
namespace {

// A yearly entry leaves out rokuyo, solar term and forecast. Otherwise they come in the order
// rokuyo, solar term, holiday, weather, and the weather is what stands before the first space. In
// the editor's text a bracketed address is dropped only when its bracket closes, spaces become 、
// and a line end, CRLF included, becomes one 。.
TEST(SpeechText, Summary)
{
    const struct {
        const char *name;
        TSpeechDay day;
        std::string summary;
    } cases[] = {
        {"yearly",
         {3, 5, true, "啓蟄", "大安", "晴 25°C/15°C", "", "誕生日"},
         "まいとし、3がつ5にちのよてい。誕生日。"},
        {"rokuyo and forecast",
         {3, 5, false, "", "大安", "晴 25°C/15°C", "", ""},
         "3がつ5にちのよてい。たいあん、はれ。"},
        {"rokuyo only", {3, 5, false, "", "先勝", "", "", ""}, "3がつ5にちのよてい。先勝。"},
        {"forecast without a space says nothing",
         {3, 5, false, "", "先勝", "晴", "", ""},
         "3がつ5にちのよてい。先勝。"},
        {"everything",
         {3, 20, false, "春分", "大安", "晴のち曇 9°C/1°C", "春分の日", "会議"},
         "3がつ20にちのよてい。たいあん、春分、春分の日、はれのち曇。会議。"},
        {"nothing but a solar term", {12, 22, false, "冬至", "", "", "", ""}, "12がつ22にちのよてい。、冬至。"},
        {"lines, spaces and addresses",
         {1, 2, true, "", "", "", "",
          "Meet at [HTTPS://x.example/a] NOW\r\n[http://y.example/ without end\n全角　空白"},
         "まいとし、1がつ2にちのよてい。meet、at、、now。[http://y.example/、without、end。全角、空白。"},
        {"the same address twice",
         {1, 2, true, "", "", "", "", "[http://a] or [http://a]!"},
         "まいとし、1がつ2にちのよてい。、or、!。"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildSpeechSummary(c.day), c.summary) << c.name;
}

// Angle brackets in the text itself are dropped, so what a person typed cannot pass for a tag.
// Full-width digits are folded first, and a leading zero stays: 03 gives VAL=03.
TEST(SpeechText, NumberTags)
{
    const struct {
        std::string reading, tagged;
    } cases[] = {
        {"3がつ5にちのよてい。", "<NUMK VAL=3 COUNTER=がつ><NUMK VAL=5 COUNTER=にち>のよてい。"},
        {"[21:03]かいぎ", "<NUMK VAL=21 COUNTER=じ><NUMK VAL=03 COUNTER=ふん>かいぎ"},
        {"12.5ど", "<NUMK VAL=12.5>ど"},
        {"１２．５ど", "<NUMK VAL=12.5>ど"},
        {"ｗｅｂ［１］", "web<NUMK VAL=1 COUNTER=ふん>"},
        {"つづく、はなぢ", "つずく、はなじ"},
        {"<NUMK ＜b＞5", "NUMK b<NUMK VAL=5>"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TagNumbers(c.reading), c.tagged) << c.reading;
}

// Gives each text back as its own reading, so the joined result can be compared with the input.
class TFakeReading : public IReadingService {
public:
    bool OpenOk = true;
    // The zero-based part that fails; -1 matches no count, so nothing fails.
    int FailAt = -1;
    std::vector<std::string> Asked;
    bool Open() override { return OpenOk; }
    bool GetPhonetic(const std::string &text, std::string &reading) override
    {
        // A refused part is not recorded, so Asked holds just the parts that were answered.
        if (static_cast<int>(Asked.size()) == FailAt)
            return false;
        Asked.push_back(text);
        reading = text;
        return true;
    }
    void Close() override {}
};

TEST(SpeechText, ReadingIsAskedInPartsOf64Characters)
{
    std::string s;
    for (int i = 0; i < 128; ++i)
        s += "あ";
    TFakeReading service;
    EXPECT_EQ(ReadingOf(s, service), s);
    ASSERT_EQ(service.Asked.size(), 2u);
    // あ takes three bytes in UTF-8, so 192 bytes show that the parts are cut by characters.
    EXPECT_EQ(service.Asked[0].size(), 64u * 3);
    EXPECT_EQ(SplitForReading(s + "い").size(), 3u);
    EXPECT_EQ(SplitForReading(s + "い").back(), "い");
    EXPECT_TRUE(SplitForReading("").empty());

    TFakeReading failing;
    // The first part is answered and the second refused: the whole reading is empty, not half of
    // it.
    failing.FailAt = 1;
    EXPECT_EQ(ReadingOf(s, failing), "");
    EXPECT_EQ(failing.Asked.size(), 1u);
    TFakeReading closed;
    closed.OpenOk = false;
    EXPECT_EQ(ReadingOf("3がつ", closed), "");
}

// A 44-byte header followed by 16-bit samples, low byte first: -3 is 0xFFFD and is stored as FD
// FF.
std::string Samples(std::initializer_list<int> values)
{
    std::string wav(44, 'h');
    for (int v : values) {
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        wav.push_back(static_cast<char>(u & 0xFF));
        wav.push_back(static_cast<char>(u >> 8));
    }
    return wav;
}

TEST(SpeechText, SamplesAreHalvedToEven)
{
    std::string wav = Samples({3, 5, -3, -5, 32767, -32768, 1, -1, 0});
    wav.push_back('\x7f'); // a stray last byte is no sample
    HalveWavSamples(wav);
    // Halves go to the even neighbour: 3 gives 1.5 and then 2, 5 gives 2.5 and also 2, 1 gives 0.
    std::string expected = Samples({2, 2, -2, -2, 16384, -16384, 0, 0, 0});
    expected.push_back('\x7f');
    EXPECT_EQ(wav, expected);
}

class TFakeSynth : public ISpeechSynthesiser {
public:
    std::vector<std::string> Koe;
    int Accept = 0; // how many calls fail before one succeeds; -1 never
    bool Synthe(std::string_view koe, int speed, std::string &wav) override
    {
        EXPECT_EQ(speed, 100);
        Koe.emplace_back(koe);
        // The call is recorded before this test, so with Accept 1 the first call (1 <= 1) fails
        // and the second succeeds.
        if (Accept < 0 || static_cast<int>(Koe.size()) <= Accept)
            return false;
        wav = Samples({100, -100});
        return true;
    }
};

TEST(SpeechText, RefusedReadingSpeaksTheApology)
{
    TFakeSynth synth;
    const auto wav = SynthesiseReading("<NUMK VAL=3 COUNTER=がつ>", synth);
    ASSERT_TRUE(wav);
    EXPECT_EQ(*wav, Samples({50, -50}));
    EXPECT_EQ(synth.Koe, (std::vector<std::string>{*Utf8ToCp932("。<NUMK VAL=3 COUNTER=がつ>")}));

    TFakeSynth refusing;
    refusing.Accept = 1;
    EXPECT_TRUE(SynthesiseReading("ら", refusing));
    ASSERT_EQ(refusing.Koe.size(), 2u);
    // The refused text is followed by one more call, with the apology; if that is refused too
    // there is no sound at all.
    EXPECT_EQ(refusing.Koe[1], *Utf8ToCp932("しゃべれません。"));

    TFakeSynth mute;
    mute.Accept = -1;
    EXPECT_FALSE(SynthesiseReading("ら", mute));
}

// A hundred thousand characters of schedule: only the first
// kMaxSpokenEditorChars are read, and a cancel stops the reading and the
// synthesis before they ask for anything more.
TEST(SpeechText, ALongTextIsReadToItsBoundAndACancelStopsAtOnce)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "かいぎです";
    const std::string head = "まいとし、3がつ5にちのよてい。";
    const std::string summary = BuildSpeechSummary({3, 5, true, "", "", "", "", text});
    // The bound counts characters of the editor's text alone: the heading before it and the
    // closing 。 come on top.
    EXPECT_EQ(Utf8ToWide(summary),
              Utf8ToWide(head + text).substr(0, Utf8ToWide(head).size() + kMaxSpokenEditorChars) + U"。");

    std::atomic<bool> cancel{true};
    TFakeReading service;
    EXPECT_EQ(ReadingOf(summary, service, &cancel), "");
    EXPECT_TRUE(service.Asked.empty());
    TFakeSynth synth;
    EXPECT_FALSE(SynthesiseReading("ら", synth, &cancel));
    EXPECT_TRUE(synth.Koe.empty());
}

// However long the synthesiser's answer, no more sound is kept than the
// player is given time to play.
TEST(SpeechText, SoundIsCutToTheLongestThatIsPlayed)
{
    class TTenMinutes : public ISpeechSynthesiser {
    public:
        bool Synthe(std::string_view, int, std::string &wav) override
        {
            wav.assign(44, '\0');
            // Bytes 28 to 31 of a WAV header hold the bytes per second, low byte first; the cut is
            // worked out from them.
            wav[28] = static_cast<char>(1000 & 0xFF); // 1000 bytes a second
            wav[29] = static_cast<char>(1000 >> 8);
            wav.append(600 * 1000, '\0');
            return true;
        }
    } synth;
    const auto wav = SynthesiseReading("ら", synth);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->size(), 44u + 1000u * kMaxSpeechMs / 1000);
}

TEST(SpeechText, TagsBecomePlainNumbersForEspeak)
{
    EXPECT_EQ(UntagNumbers("。<NUMK VAL=3 COUNTER=がつ><NUMK VAL=5 COUNTER=にち>の<NUMK VAL=12.5>ど"),
              "。3がつ5にちの12.5ど");
    // A tag that is not closed is left as it stands.
    EXPECT_EQ(UntagNumbers("<NUMK VAL=1"), "<NUMK VAL=1");
}

} // namespace
} // namespace veltra
