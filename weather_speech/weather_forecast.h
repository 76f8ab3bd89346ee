// The forecast as the calendar runs it: the hourly schedule on the clock
// tick, the page and icon downloads, the ten days' texts, and the pictures the
// day popup shows. Whoever shows the texts is told through ForecastChanged.
#pragma once

#include "platform/clock.h"
#include "platform/http_client.h"

#include <memory>
#include "rules/weather_data.h"
#include "weather_speech/weather_schedule.h"
#include "settings/weather_site.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace veltra {

struct TWeatherForecastHost {
    IClock &Clock;
    QString DataFolda;
    TWeatherSite Site;
    std::function<QString()> EnteredAddress;          // the address as the settings last accepted it
    std::function<void(const QString &)> ShowMessage; // an information box
    std::function<void(const QString &)> ShowError;   // an error box
};

class TWeatherForecast : public QObject {
    Q_OBJECT
public:
    explicit TWeatherForecast(TWeatherForecastHost host, QObject *parent = nullptr);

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
    THttpClient &Http();
    void SetLimits(const THttpLimits &page, const THttpLimits &icon) { FPageLimits = page, FIconLimits = icon; }

signals:
    void PlaceCaptionChanged(const QString &caption);
    // The days' texts changed: a page came (its pictures may follow).
    void ForecastChanged(const TWeatherDataArray &data);
    // A fetch ended, however it ended.
    void Finished();

private:
    void PageAnswered(const THttpResult &result);
    void DownloadIcon(int index);
    void RebuildPictures();
    void End();
    QString IconFile(int index) const;

    TWeatherForecastHost H;
    TWeatherDataArray FData{};
    TWeatherTimes FTimes;
    std::unique_ptr<THttpClient> FHttp;
    THttpLimits FPageLimits;
    THttpLimits FIconLimits;
    bool FBusy = false;
    QString FFetchedFor; // the entered address the last fetch was made for
    QUrl FPageUrl;
    std::array<QUrl, 10> FIconUrls;
    std::array<QImage, 10> FPictures;
    QString FPlaceCaption;
};

} // namespace veltra
