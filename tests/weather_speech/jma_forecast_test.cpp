/*
 * Checks how a forecast document becomes ten day texts, and the JSON reader below it. Most tests
 * go through Texts, which parses a body for one area, lays its days out from a given date and
 * renders each as weather, highest and lowest temperature. The base is a stored sample; the
 * damaged documents are made from it by replacing one piece of text. The remaining tests look at
 * the parsed areas, the table of weather codes and the JSON values directly.
 */
#include "weather_speech/jma_forecast.h"
#include "weather_speech/json_value.h"

#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltra {
namespace {

std::string Sample()
{
    std::string body;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so only work in
    // functions that return void.
    EXPECT_EQ(ReadFileBounded(std::string(VELTRA_WEATHER_PAGES_DIR) + "/jma_130000.json", body), TReadStatus::Ok);
    return body;
}

std::string Replaced(std::string s, const std::string &from, const std::string &to)
{
    const std::size_t at = s.find(from);
    // A piece that isn't found fails the test. Otherwise a damaged case could quietly run on the
    // whole sample. Only the first occurrence is replaced, which in the sample is the one meant.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

const TDateTime k2January = EncodeDate(2025, 1, 2);

std::vector<std::string> Texts(const std::string &body, const std::string &area, TDateTime today = k2January)
{
    std::vector<std::string> texts;
    // Adding 0.75 makes it six in the evening: the time of day must not move the first of the ten
    // days.
    for (const TJmaDay &day : JmaTenDays(ParseJmaForecast(body, area), today + 0.75))
        texts.push_back(JmaDayText(day));
    return texts;
}

// The published weekly temperatures have a first time whose values are "";
// the sample's rebuild dropped it.
std::string WithPublishedWeeklyTemperatures(std::string s)
{
    // Puts 3 January in front of the weekly temperature times. The value lists must grow by one as
    // well, since a list is only used when its length matches its times.
    s = Replaced(s, R"("timeDefines":["2025-01-04T00:00:00+09:00","2025-01-05)",
                 R"("timeDefines":["2025-01-03T00:00:00+09:00","2025-01-04T00:00:00+09:00","2025-01-05)");
    for (const char *name :
         {"tempsMin", "tempsMinUpper", "tempsMinLower", "tempsMax", "tempsMaxUpper", "tempsMaxLower"}) {
        const std::string key = std::string("\"") + name + "\":[";
        // The insertion goes behind the key, which stays at the same position, so the next search
        // has to start one further on or it would never end.
        for (std::size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + 1))
            s.insert(at + key.size(), "\"\",");
    }
    return s;
}

// Index 0 is 2 January and index 7 is 9 January, the last day of the sample. The list still has
// ten places, so the final two are empty. The first day has weather but no temperatures.
const std::vector<std::string> kTokyo = {
    "曇時々晴",
    "曇時々晴 10°C/3°C",
    "晴時々曇 10°C/2°C",
    "晴時々曇 11°C/1°C",
    "曇 14°C/4°C",
    "曇一時雨 13°C/5°C",
    "晴時々曇 12°C/4°C",
    "晴時々曇 10°C/1°C",
    "",
    "",
};

TEST(JmaForecast, SampleGivesTheShortRangeThenTheWeeklyDays)
{
    EXPECT_EQ(Texts(Sample(), "130010"), kTokyo);
    // The published shape, 7 weekly times with "" first, reads the same.
    EXPECT_EQ(Texts(WithPublishedWeeklyTemperatures(Sample()), "130010"), kTokyo);
    // Another area takes its own codes and the observation point at its index
    // (父島 for 小笠原諸島), in both parts.
    const std::vector<std::string> ogasawara = {
        "曇",
        "曇後雨 20°C/15°C",
        "雨後曇 19°C/16°C",
        "曇時々晴 20°C/16°C",
        "曇一時雨 21°C/17°C",
        "曇一時雨 21°C/18°C",
        "曇時々晴 21°C/17°C",
        "曇時々晴 21°C/17°C",
        "",
        "",
    };
    EXPECT_EQ(Texts(Sample(), "130040"), ogasawara);
    // A later day starts the ten days later; days before it fall away.
    const std::vector<std::string> fromFifth = {kTokyo[3], kTokyo[4], kTokyo[5], kTokyo[6], kTokyo[7],
                                                "",        "",        "",        "",        ""};
    // 5 January is index 3 of the list above, so five known days remain and five empty ones fill
    // up the ten.
    EXPECT_EQ(Texts(Sample(), "130010", EncodeDate(2025, 1, 5)), fromFifth);
}

TEST(JmaForecast, AreasAreTheOfficesAndAnUnknownAreaTakesTheFirst)
{
    const TJmaForecast f = ParseJmaForecast(Sample(), "999999");
    ASSERT_TRUE(f.Parsed);
    ASSERT_EQ(f.Areas.size(), 4u);
    EXPECT_EQ(f.Areas[0].Code, "130010");
    EXPECT_EQ(f.Areas[0].Name, "東京地方");
    EXPECT_EQ(f.Areas[3].Name, "小笠原諸島");
    // 999999 matches no area, so the forecast is that of the first one, 130010, and not an empty
    // result.
    EXPECT_EQ(f.Area.Code, "130010");
    EXPECT_EQ(Texts(Sample(), ""), kTokyo);
}

TEST(JmaForecast, DamagedPartsCostOnlyTheirDays)
{
    struct TCase {
        const char *What;
        std::string Body;
        std::vector<std::string> Texts;
    };
    const std::string s = Sample();
    // Takes the list by value and returns the changed copy. kTokyo stays as it is, and calls can
    // be nested to change several days.
    auto with = [&](std::vector<std::string> texts, std::size_t i, const std::string &text) {
        texts[i] = text;
        return texts;
    };
    // A day missing from the short range can still come from the weekly part. With the codes 999,
    // "" and 1010, 2 January has no weekly entry and turns empty, while 3 and 4 January keep their
    // texts. Without a weekly part, 4 January keeps its short-range weather but loses its
    // temperatures. A lost highest temperature leaves the slash, as in "/2°C", so the lowest can't
    // be mistaken for it.
    const TCase cases[] = {
        {"a code outside the table keeps its family's word",
         Replaced(s, R"("weatherCodes":["201","201","101"])", R"("weatherCodes":["199","201","101"])"),
         with(kTokyo, 0, "晴")},
        {"codes outside the families, empty or not three digits give no day",
         Replaced(s, R"("weatherCodes":["201","201","101"])", R"("weatherCodes":["999","","1010"])"),
         with(with(with(kTokyo, 0, ""), 1, "曇時々晴 10°C/3°C"), 2, "晴時々曇 10°C/2°C")},
        {"a non-string code",
         Replaced(s, R"("weatherCodes":["201","201","101"])", R"("weatherCodes":[201,"201","101"])"),
         with(kTokyo, 0, "")},
        {"short-range temperatures missing", Replaced(s, R"("temps":["3","10"])", R"("temps":["",""])"),
         with(kTokyo, 1, "曇時々晴")},
        {"the short-range codes of another length fall back to the weekly ones",
         Replaced(s, R"("weatherCodes":["201","201","101"])", R"("weatherCodes":["201","201"])"), with(kTokyo, 0, "")},
        {"weekly highs of another length: the lowest stays",
         Replaced(s, R"("tempsMax":["10","11","14","13","12","10"])", R"("tempsMax":["10","11"])"),
         {kTokyo[0], kTokyo[1], "晴時々曇 /2°C", "晴時々曇 /1°C", "曇 /4°C", "曇一時雨 /5°C", "晴時々曇 /4°C",
          "晴時々曇 /1°C", "", ""}},
        {"a temperature that is not a number", Replaced(s, R"("tempsMax":["10","11")", R"("tempsMax":["10","x1")"),
         with(kTokyo, 3, "晴時々曇 /1°C")},
        {"a bad time drops its series",
         Replaced(s, R"("timeDefines":["2025-01-03T00:00:00+09:00","2025-01-03T09:00:00+09:00"])",
                  R"("timeDefines":["2025-01-03T00:00:00+09:00","2025-13-03T09:00:00+09:00"])"),
         with(kTokyo, 1, "曇時々晴")},
        {"no weekly part",
         s.substr(0, s.find(R"(,{"publishingOffice")")) + "]",
         {kTokyo[0], kTokyo[1], "晴時々曇", "", "", "", "", "", "", ""}},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Texts(c.Body, "130010"), c.Texts) << c.What;
}

TEST(JmaForecast, AnotherOfficeWithACoarserWeeklyGrouping)
{
    // The weekly part groups the areas under a code of its own: its first
    // area stands in. The morning report's first temperature slot is today's.
    const std::string doc =
        R"([{"reportDatetime":"2025-01-02T05:00:00+09:00","timeSeries":[)"
        R"({"timeDefines":["2025-01-02T05:00:00+09:00","2025-01-03T00:00:00+09:00","2025-01-04T00:00:00+09:00"],)"
        R"("areas":[{"area":{"name":"石狩地方","code":"016010"},"weatherCodes":["400","405","302"]},)"
        R"({"area":{"name":"空知地方","code":"016020"},"weatherCodes":["401","402","403"]}]},)"
        R"({"timeDefines":[],"areas":[]},)"
        R"({"timeDefines":["2025-01-02T00:00:00+09:00","2025-01-02T09:00:00+09:00","2025-01-03T00:00:00+09:00",)"
        R"("2025-01-03T09:00:00+09:00"],"areas":[{"area":{"name":"札幌","code":"14163"},"temps":["-5","-1","-7","-2"]},)"
        R"({"area":{"name":"岩見沢","code":"15323"},"temps":["-9","-3","-10","-4"]}]}]},)"
        R"({"reportDatetime":"2025-01-02T05:00:00+09:00","timeSeries":[)"
        R"({"timeDefines":["2025-01-04T00:00:00+09:00","2025-01-05T00:00:00+09:00"],)"
        R"("areas":[{"area":{"name":"石狩・空知・後志地方","code":"016000"},"weatherCodes":["200","100"]}]},)"
        R"({"timeDefines":["2025-01-04T00:00:00+09:00","2025-01-05T00:00:00+09:00"],)"
        R"("areas":[{"area":{"name":"札幌","code":"14163"},"tempsMin":["-6","-8"],"tempsMax":["0","1"]}]}]}])";
    // The slots at 0 and 9 o'clock on 2 January hold -5 and -1, giving "-1°C/-5°C". For 4 January
    // both parts have a code: the short range's 302 wins over the weekly 200, while the
    // temperatures 0 and -6 can only come from the weekly part. 5 January is weekly throughout.
    const std::vector<std::string> expected = {
        "雪 -1°C/-5°C", "大雪 -2°C/-7°C", "雨時々止む 0°C/-6°C", "晴 1°C/-8°C", "", "", "", "", "", "",
    };
    EXPECT_EQ(Texts(doc, "016010"), expected);
    // The second area takes the second observation point, with -9 and -3, although the weekly part
    // has just one area for both.
    EXPECT_EQ(Texts(doc, "016020")[0], "雪時々晴 -3°C/-9°C");
}

TEST(JmaForecast, WhatIsNotADocumentGivesNoDays)
{
    const std::string s = Sample();
    // Valid JSON of the wrong shape, cut or overlong text, nesting 100000 deep, bytes that are not
    // UTF-8 and half a surrogate pair all end the same way. A document broken in one place is
    // refused as a whole, unlike one with merely unusable values.
    const std::string cases[] = {
        "",
        "not json",
        "{}",
        "[]",
        "[1,2]",
        "[{\"timeSeries\":{}}]",
        s.substr(0, s.size() / 2),
        s + "]",
        std::string(100000, '[') + std::string(100000, ']'),
        Replaced(s, "東京地方", "\xff\xfe"),
        "[\"\\ud800\"]",
    };
    for (const std::string &body : cases) {
        const TJmaForecast f = ParseJmaForecast(body, "130010");
        // Only the first 40 bytes go into the message, as one of the bodies is 200000 bytes long.
        EXPECT_TRUE(f.Days.empty()) << body.substr(0, 40);
    }
}

TEST(JmaForecast, TextsAndFamiliesOfCodes)
{
    struct TCase {
        int Code;
        const char *Text;
        int Family;
    };
    // The family doesn't simply follow the first digit: 102 begins with fine weather but belongs
    // to 300, and 340 belongs to 400. Codes missing from the table, such as 199 and 498, take the
    // plain word of their hundred. Outside 100 to 499 there is neither text nor family.
    const TCase cases[] = {
        {100, "晴", 100},
        {101, "晴時々曇", 100},
        {102, "晴一時雨", 300},
        {124, "晴山沿い雪", 100},
        {209, "霧", 200},
        {231, "曇海上海岸は霧か霧雨", 200},
        {340, "雪か雨", 400},
        {450, "雪で雷を伴う", 400},
        {199, "晴", 100},
        {498, "雪", 400},
        {500, "", 0},
        {99, "", 0},
        {0, "", 0},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(JmaWeatherText(c.Code), c.Text) << c.Code;
        EXPECT_EQ(JmaIconFamily(c.Code), c.Family) << c.Code;
    }
}

TEST(JsonValue, EscapesNumbersAndNesting)
{
    const auto v = ParseJson(R"( {"a":["x\u6771\"\/",-1.5e3,true,false,null,{}],"b":"\ud83d\ude00"} )");
    // ASSERT, because the lines below use the value and its member "a" without asking again.
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->Find("a") && v->Find("a")->IsArray());
    EXPECT_EQ(v->Find("a")->At(0)->Text, "x東\"/");
    // Numbers keep their source spelling as text, so "-1.5e3" isn't turned into -1500.
    EXPECT_EQ(v->Find("a")->At(1)->Text, "-1.5e3");
    EXPECT_TRUE(v->Find("a")->At(2)->Bool);
    // The pair d83d and de00 is one character: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, which
    // takes four bytes in UTF-8.
    EXPECT_EQ(v->Find("b")->Text, "\xf0\x9f\x98\x80");
    // In order: a comma with nothing after it, a key without a value, a raw control character,
    // text after a number, an unknown escape, a low surrogate alone, a sign without digits and a
    // point without digits.
    for (const char *bad : {"[1,]", "{\"a\"}", "\"\x01\"", "01x", "[\"\\q\"]", "[\"\\udc00\"]", "-", "1."})
        EXPECT_FALSE(ParseJson(bad)) << bad;
    // Nesting up to the limit itself is accepted. The limit keeps a hostile or broken body from
    // using up the stack.
    EXPECT_TRUE(ParseJson(std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']')));
    EXPECT_FALSE(ParseJson(std::string(kJsonMaxDepth + 2, '[') + std::string(kJsonMaxDepth + 2, ']')));
}

} // namespace
} // namespace veltra
