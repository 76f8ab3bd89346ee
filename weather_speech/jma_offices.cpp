/*
 * Holds the table of forecast offices and works out the address a forecast is fetched from.
 * ForecastAddress chooses by source, and for the weather service JmaDocumentAddress builds the
 * address only from an office found in the table. An empty address means there is nothing to
 * fetch.
 */
#include "weather_speech/jma_offices.h"

#include "platform/web_address.h"

#include <array>

namespace veltra {

namespace {

// The size is fixed: a row too many does not compile, but a row too few leaves a blank office at
// the end, so change the number together with the rows.
constexpr std::array<TJmaOffice, 57> kOffices{{
    {"011000", "宗谷地方"},
    {"012000", "上川・留萌地方"},
    {"013000", "網走・北見・紋別地方"},
    {"014100", "釧路・根室地方"},
    {"015000", "胆振・日高地方"},
    {"016000", "石狩・空知・後志地方"},
    {"017000", "渡島・檜山地方"},
    {"020000", "青森県"},
    {"030000", "岩手県"},
    {"040000", "宮城県"},
    {"050000", "秋田県"},
    {"060000", "山形県"},
    {"070000", "福島県"},
    {"080000", "茨城県"},
    {"090000", "栃木県"},
    {"100000", "群馬県"},
    {"110000", "埼玉県"},
    {"120000", "千葉県"},
    {"130000", "東京都"},
    {"140000", "神奈川県"},
    {"150000", "新潟県"},
    {"160000", "富山県"},
    {"170000", "石川県"},
    {"180000", "福井県"},
    {"190000", "山梨県"},
    {"200000", "長野県"},
    {"210000", "岐阜県"},
    {"220000", "静岡県"},
    {"230000", "愛知県"},
    {"240000", "三重県"},
    {"250000", "滋賀県"},
    {"260000", "京都府"},
    {"270000", "大阪府"},
    {"280000", "兵庫県"},
    {"290000", "奈良県"},
    {"300000", "和歌山県"},
    {"310000", "鳥取県"},
    {"320000", "島根県"},
    {"330000", "岡山県"},
    {"340000", "広島県"},
    {"350000", "山口県"},
    {"360000", "徳島県"},
    {"370000", "香川県"},
    {"380000", "愛媛県"},
    {"390000", "高知県"},
    {"400000", "福岡県"},
    {"410000", "佐賀県"},
    {"420000", "長崎県"},
    {"430000", "熊本県"},
    {"440000", "大分県"},
    {"450000", "宮崎県"},
    {"460040", "奄美地方"},
    {"460100", "鹿児島県（奄美地方除く）"},
    {"471000", "沖縄本島地方"},
    {"472000", "大東島地方"},
    {"473000", "宮古島地方"},
    {"474000", "八重山地方"},
}};

} // namespace

std::span<const TJmaOffice> JmaOffices()
{
    // The view refers to a constant table that lasts as long as the program, so callers may keep
    // it.
    return kOffices;
}

std::string_view JmaOfficeName(std::string_view code)
{
    return JmaOfficeNameIn(kOffices, code);
}

std::string JmaDocumentAddress(const TJmaPlace &place)
{
    // This also catches a place with no office chosen, whose code is empty.
    if (JmaOfficeName(place.Office).empty())
        return {};
    // The base alone must be a web address: an office code must never be
    // what makes one (a base of "https://" would turn it into the host).
    if (!IsOpenableWebAddress(place.BaseAddress))
        return {};
    // Nothing is put between the parts, so the base has to bring its own final slash: a base
    // ending in "/" with office 130000 ends in "/130000.json".
    const std::string address = place.BaseAddress + place.Office + ".json";
    return IsOpenableWebAddress(address) ? address : std::string();
}

std::string ForecastAddress(TWeatherSource source, const TJmaPlace &place, const std::string &siteAddress)
{
    // The site's address is passed on as entered; only the service's address is checked here.
    return source == TWeatherSource::Jma ? JmaDocumentAddress(place) : siteAddress;
}

} // namespace veltra
