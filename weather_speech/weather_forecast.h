// The forecast as the calendar runs it: the hourly schedule on the clock
// tick, the page and icon downloads, the ten days' texts, and the pictures the
// day popup shows. Whoever shows the texts is told through ForecastChanged.
#pragma once

#include "platform/clock.h"
#include "platform/http_client.h"

#include <memory>
#include "model/weather_data.h"
#include "weather_speech/weather_schedule.h"
#include "settings/jma_place.h"
#include "settings/weather_site.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veltra {

struct TWeatherForecastHost {
    IClock &Clock;
    QString DataFolda;
    TWeatherSite Site;
    std::function<QString()> EnteredAddress;          // the address as the settings last accepted it
    std::function<void(const QString &)> ShowMessage; // an information box
    std::function<void(const QString &)> ShowError;   // an error box
};

// What the popup shows for a day the forecast has no text for.
enum class TWeatherStatus { None, Fetching, Offline, Failed };
QString WeatherStatusText(TWeatherStatus status);

class INetworkWatch;

class TWeatherForecast : public QObject {
    Q_OBJECT
public:
    explicit TWeatherForecast(TWeatherForecastHost host, QObject *parent = nullptr);
    ~TWeatherForecast() override;

    // The first fetch at the end of start-up, when an address is set.
    void StartUp();
    // One clock tick of the schedule. Also notices an accepted address that
    // no fetch has been made for yet (the dialog closed during a fetch).
    void Tick();
    // Starts a fetch unless one is running; returns at once.
    void GetWeather();
    // The settings dialog was closed with a new address: the hourly schedule
    // counts from now, and the fetch starts at once.
    void AddressChanged();
    bool Busy() const { return FBusy; }
    // Day i's picture, 47 x 30; null when the day has none.
    QImage Picture(int index) const;
    // "天気予報URL: " and the place name of the last page.
    QString PlaceCaption() const { return FPlaceCaption; }
    // The ten days of the last page; texts are empty until a page came.
    const TWeatherDataArray &Data() const { return FData; }
    const TWeatherTimes &Times() const { return FTimes; }

    // Made on first use: the network parts are loaded only when asked for.
    IHttpClient &Http();
    void SetLimits(const THttpLimits &page, const THttpLimits &icon) { FPageLimits = page, FIconLimits = icon; }

    // The national weather service as a second source: `source` tells which
    // one is in use, `place` the office and area; both are asked at each
    // fetch, so a change of the settings needs no call here.
    void UseJmaSource(std::function<TWeatherSource()> source, std::function<TJmaPlace()> place);
    bool UsesJma() const { return FSource && FSource() == TWeatherSource::Jma; }
    // The areas of an office for the settings dialog: from the last document
    // of that office, else fetched beside the forecast; `done` gets an empty
    // list when the document cannot be had. A newer call drops an older one.
    using TAreasDone = std::function<void(const QString &office, const std::vector<TJmaArea> &areas)>;
    void LookUpAreas(const QString &office, TAreasDone done);
    TWeatherStatus Status() const { return FStatus; }
    // The source named under a forecast text (the weather service's), as
    // it was when the status or the texts last changed; empty for a site.
    const std::string &Credit() const { return FCredit; }
    // Whether the network is up, where the system can tell; a fetch is
    // retried as soon as it comes back. Tests pass their own.
    void SetNetworkWatch(std::unique_ptr<INetworkWatch> watch);
    // The watch is made at the first fetch: asking the system loads the
    // network parts, which a calendar without a forecast never needs.
    void WatchNetwork(std::function<std::unique_ptr<INetworkWatch>()> make) { FMakeNetworkWatch = std::move(make); }
    void NetworkChanged(bool online);

signals:
    void PlaceCaptionChanged(const QString &caption);
    // The days' texts changed: a page came (its pictures may follow).
    void ForecastChanged(const TWeatherDataArray &data);
    // A fetch ended, however it ended.
    void Finished();
    void StatusChanged(TWeatherStatus status);

private:
    void PageAnswered(const THttpResult &result);
    bool Configured() const;
    void GetJmaWeather();
    void JmaAnswered(const THttpResult &result, const TJmaPlace &place);
    void WriteJmaIcon(int index, int code);
    void Failed(TDateTime now);
    void SetStatus(TWeatherStatus status);
    void NoteCredit();
    void DownloadIcon(int index);
    void RebuildPictures();
    void End();
    QString IconFile(int index) const;

    TWeatherForecastHost FHost;
    TWeatherDataArray FData{};
    TWeatherTimes FTimes;
    std::unique_ptr<IHttpClient> FHttp;
    THttpLimits FPageLimits;
    THttpLimits FIconLimits;
    bool FBusy = false;
    QString FFetchedFor; // the entered address the last fetch was made for
    QUrl FPageUrl;
    std::array<QUrl, 10> FIconUrls;
    std::array<QImage, 10> FPictures;
    QString FPlaceCaption;
    std::function<TWeatherSource()> FSource;
    std::function<TJmaPlace()> FJmaPlace;
    std::unique_ptr<IHttpClient> FAreaHttp;
    std::map<QString, std::vector<TJmaArea>> FKnownAreas;
    TWeatherStatus FStatus = TWeatherStatus::None;
    std::string FCredit;
    std::unique_ptr<INetworkWatch> FNetwork;
    std::function<std::unique_ptr<INetworkWatch>()> FMakeNetworkWatch;
};

} // namespace veltra
