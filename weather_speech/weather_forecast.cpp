/*
 * Fetches a ten-day forecast from a weather site or from the JMA source and keeps its texts,
 * pictures and status for display. Start-up, the clock tick, a new address and a returning network
 * all lead to GetWeather, which picks the source and sends the request. The answer fills FData,
 * and the icons go through numbered files on disk that RebuildPictures reads back into FPictures.
 * FBusy spans this whole chain, icons included, and is cleared only in End, so a path that sets it
 * has to finish there or no later fetch starts.
 */
#include "weather_speech/weather_forecast.h"

#include "platform/atomic_file.h"
#include "platform/media_module.h"
#include "platform/network_watch.h"
#include "weather_speech/jma_forecast.h"
#include "weather_speech/jma_icon.h"
#include "weather_speech/weather_page.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace veltra {

namespace {
constexpr int kIconWidth = 47;
constexpr int kIconHeight = 30;
} // namespace

QString WeatherStatusText(TWeatherStatus status)
{
    switch (status) {
    case TWeatherStatus::Fetching:
        return QStringLiteral("取得中…");
    case TWeatherStatus::Offline:
        return QStringLiteral("オフライン");
    case TWeatherStatus::Failed:
        return QStringLiteral("天気予報を取得できません");
    case TWeatherStatus::None:
        break;
    }
    return {};
}

// Starting limits are 2 MiB for a page and 256 KiB and 30 seconds for an icon; SetLimits replaces
// both sets.
TWeatherForecast::TWeatherForecast(TWeatherForecastHost host, QObject *parent) : QObject(parent), FHost(std::move(host))
{
    FPageLimits.MaxBytes = 2 * 1024 * 1024;
    FIconLimits.MaxBytes = 256 * 1024;
    FIconLimits.TotalMs = 30000;
}

// Defaulted here rather than in the header, where INetworkWatch is only declared: destroying its
// unique_ptr needs the complete type.
TWeatherForecast::~TWeatherForecast() = default;

void TWeatherForecast::UseJmaSource(std::function<TWeatherSource()> source, std::function<TJmaPlace()> place)
{
    FSource = std::move(source);
    FJmaPlace = std::move(place);
}

// Asks the settings afresh on each call. For JMA a place counts as configured when an address can
// be built from it; for a site any entered text is enough, even one SetWeatherURL later turns
// down.
bool TWeatherForecast::Configured() const
{
    if (UsesJma())
        return !JmaDocumentAddress(FJmaPlace()).empty();
    return !FHost.EnteredAddress().isEmpty();
}

// The callback holds a bare `this`; the watch is owned by FNetwork. A null watch is accepted, and
// failures are then reported as Failed, not Offline.
void TWeatherForecast::SetNetworkWatch(std::unique_ptr<INetworkWatch> watch)
{
    FNetwork = std::move(watch);
    if (FNetwork)
        FNetwork->Changed = [this](bool online) { NetworkChanged(online); };
}

void TWeatherForecast::NetworkChanged(bool online)
{
    if (!online) {
        // With status None the last fetch's texts stand, so losing the network changes nothing on
        // display.
        if (FStatus != TWeatherStatus::None)
            SetStatus(TWeatherStatus::Offline);
        return;
    }
    // Back online after a failed try: no reason to wait for the schedule.
    if (FStatus == TWeatherStatus::Offline || FStatus == TWeatherStatus::Failed || FTimes.TryCount > 0) {
        // A running fetch is left to end by itself; if it fails, the one-minute retry takes over.
        if (FBusy || !Configured())
            return;
        // Restarts the hour, so the schedule does not add a fetch soon after this one.
        FTimes.GetTime = FHost.Clock.Now();
        GetWeather();
    }
}

void TWeatherForecast::NoteCredit()
{
    FCredit = UsesJma() ? "出典：気象庁" : "";
}

void TWeatherForecast::SetStatus(TWeatherStatus status)
{
    if (status == FStatus)
        return;
    FStatus = status;
    NoteCredit();
    emit StatusChanged(status);
}

// The first three failures in a row leave MissTime set, so a later tick retries after a minute:
// quick failures at 10:00, 10:01 and 10:02 stay silent, and the one at 10:03 shows the message and
// leaves the next try to the hourly schedule. FBusy is still set during the message, so a tick
// arriving then starts nothing.
void TWeatherForecast::Failed(TDateTime now)
{
    if (WeatherFetchFailed(FTimes, now))
        FHost.ShowMessage(QStringLiteral("天気予報の取得に失敗しました。"));
    SetStatus(FNetwork && !FNetwork->Online() ? TWeatherStatus::Offline : TWeatherStatus::Failed);
}

QString TWeatherForecast::IconFile(int index) const
{
    return FHost.DataFolda + QStringLiteral("/WeatherIcon/Weather%1.png").arg(index);
}

QImage TWeatherForecast::Picture(int index) const
{
    if (index < 0 || index >= 10)
        return {};
    return FPictures[static_cast<std::size_t>(index)];
}

void TWeatherForecast::StartUp()
{
    if (!Configured())
        return;
    GetWeather();
    FTimes.GetTime = FHost.Clock.Now();
}

// FBusy is tested before WeatherScheduleTick in both branches because that call clears the due
// time when it returns true; asked during a fetch, it would use up a turn that GetWeather then
// refuses.
void TWeatherForecast::Tick()
{
    if (UsesJma()) {
        // A changed place is fetched when the settings dialog closes.
        if (!FBusy && Configured() && WeatherScheduleTick(FTimes, FHost.Clock.Now()))
            GetWeather();
        return;
    }
    const QString entered = FHost.EnteredAddress();
    if (entered.isEmpty() || FBusy)
        return;
    if (entered != FFetchedFor) {
        // The dialog closed with a new address while a fetch still ran.
        FTimes.GetTime = FHost.Clock.Now();
        GetWeather();
        return;
    }
    // With GetTime at 9:00 the fetch becomes due at 10:00 and is started by the tick at 10:01,
    // which also becomes the new GetTime.
    if (WeatherScheduleTick(FTimes, FHost.Clock.Now()))
        GetWeather();
}

void TWeatherForecast::AddressChanged()
{
    FTimes.GetTime = FHost.Clock.Now();
    GetWeather();
}

void TWeatherForecast::GetWeather()
{
    if (FBusy)
        return;
    // The maker is dropped after use, so the watch is built once, at the first fetch that gets
    // past the busy test.
    if (FMakeNetworkWatch) {
        SetNetworkWatch(FMakeNetworkWatch());
        FMakeNetworkWatch = nullptr;
    }
    if (UsesJma()) {
        GetJmaWeather();
        return;
    }
    // Noted before the address is checked: a rejected address then equals FFetchedFor, and Tick
    // does not bring the message up again on every tick. A call refused as busy never gets here,
    // which is how Tick notices the change later.
    FFetchedFor = FHost.EnteredAddress();
    const std::string address = SetWeatherURL(FFetchedFor.toStdString(), FHost.Site);
    if (address.empty()) {
        FHost.ShowMessage(QString::fromStdString(FHost.Site.Name) +
                          QStringLiteral("のサイト変更のため以前に設定したURLでは天気予報を取得できなくなりました。\r"
                                         "もう一度設定画面で天気予報URLを設定してください。"));
        return;
    }
    FBusy = true;
    SetStatus(TWeatherStatus::Fetching);
    // Kept as the base for icon addresses the page writes in relative form, such as img/3.gif.
    FPageUrl = QUrl(QString::fromStdString(address));
    Http().Get(FPageUrl, FPageLimits, [this](const THttpResult &r) { PageAnswered(r); });
}

void TWeatherForecast::PageAnswered(const THttpResult &result)
{
    const TDateTime now = FHost.Clock.Now();
    const TWeatherPage page =
        result.Ok ? ParseWeatherPage(
                        std::string_view(result.Body.constData(), static_cast<std::size_t>(result.Body.size())), now)
                  : TWeatherPage{};
    // Catches a failed request as well as an empty body, since both leave a page without lines.
    // The old texts stay.
    if (!page.HasLines) {
        Failed(now);
        End();
        return;
    }
    // A page without a usable date still counts as a successful fetch for the schedule: the status
    // says Failed, but there is no retry after a minute. StatusChanged goes out before FData is
    // replaced; ForecastChanged tells that the new texts are in.
    WeatherFetchSucceeded(FTimes);
    SetStatus(page.DateFound ? TWeatherStatus::None : TWeatherStatus::Failed);
    for (auto &day : FData)
        day.Str.clear();
    FPlaceCaption = QStringLiteral("天気予報URL: ") + QString::fromStdString(page.PlaceName);
    emit PlaceCaptionChanged(FPlaceCaption);
    if (!page.DateFound) {
        NoteCredit();
        emit ForecastChanged(FData);
        End();
        return;
    }
    for (std::size_t i = 0; i < 10; ++i) {
        TWeatherData &day = FData[i];
        // Dates count in days, so index 3 is FirstDate + 3.
        day.Date = page.FirstDate + static_cast<double>(i);
        day.Str = page.Texts[i];
        day.IconFile = IconFile(static_cast<int>(i)).toStdString();
        // Only web addresses on the page are fetched; the page decides
        // which, so nothing else (a file: address, say) is followed.
        FIconUrls[i] = QUrl();
        if (!page.IconAddresses[i].empty()) {
            const QUrl url = FPageUrl.resolved(QUrl(QString::fromStdString(page.IconAddresses[i])));
            if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                FIconUrls[i] = url;
        }
        // Last fetch's icon is removed first, so a day without an icon on the new page does not
        // get the old one from RebuildPictures. The name with .gif is tried when there is no .png.
        const QString png = IconFile(static_cast<int>(i));
        QString gif = png;
        gif.replace(gif.size() - 4, 4, QStringLiteral(".gif"));
        if (QFile::exists(png))
            QFile::remove(png);
        else if (QFile::exists(gif))
            QFile::remove(gif);
    }
    NoteCredit();
    emit ForecastChanged(FData);
    QDir().mkpath(FHost.DataFolda + QStringLiteral("/WeatherIcon"));
    // FPictures still holds the previous pictures until the last icon is in; End is reached from
    // DownloadIcon.
    DownloadIcon(0);
}

void TWeatherForecast::GetJmaWeather()
{
    const TJmaPlace place = FJmaPlace();
    const std::string address = JmaDocumentAddress(place);
    if (address.empty())
        return;
    FBusy = true;
    SetStatus(TWeatherStatus::Fetching);
    // The place is captured by value, so the answer is read for the area that was asked for even
    // if the settings change meanwhile.
    Http().Get(QUrl(QString::fromStdString(address)), FPageLimits,
               [this, place](const THttpResult &r) { JmaAnswered(r, place); });
}

void TWeatherForecast::JmaAnswered(const THttpResult &result, const TJmaPlace &place)
{
    const TDateTime now = FHost.Clock.Now();
    const TJmaForecast forecast =
        result.Ok
            ? ParseJmaForecast(std::string_view(result.Body.constData(), static_cast<std::size_t>(result.Body.size())),
                               place.Area)
            : TJmaForecast{};
    if (forecast.Areas.empty()) {
        Failed(now);
        End();
        return;
    }
    WeatherFetchSucceeded(FTimes);
    // Spares LookUpAreas a download when the dialog asks for this office.
    FKnownAreas[QString::fromStdString(place.Office)] = forecast.Areas;
    FPlaceCaption = QString::fromStdString(JmaPlaceCaption(place.Office, forecast.Area.Name));
    emit PlaceCaptionChanged(FPlaceCaption);
    const std::array<TJmaDay, 10> days = JmaTenDays(forecast, now);
    QDir().mkpath(FHost.DataFolda + QStringLiteral("/WeatherIcon"));
    bool any = false;
    for (std::size_t i = 0; i < days.size(); ++i) {
        TWeatherData &day = FData[i];
        day.Date = days[i].Date;
        day.Str = JmaDayText(days[i]);
        day.IconFile = IconFile(static_cast<int>(i)).toStdString();
        any = any || !day.Str.empty();
        WriteJmaIcon(static_cast<int>(i), days[i].Code);
    }
    // Reads the files just written, so it has to follow the loop.
    RebuildPictures();
    // A document that covers none of the coming days is as good as none.
    SetStatus(any ? TWeatherStatus::None : TWeatherStatus::Failed);
    NoteCredit();
    emit ForecastChanged(FData);
    End();
}

// Removing the file when there is no drawing keeps the previous fetch's picture from showing for
// this day. A failed write is reported and the remaining days go on, unlike DownloadIcon, which
// stops.
void TWeatherForecast::WriteJmaIcon(int index, int code)
{
    const QString file = IconFile(index);
    // Drawn by the media module, which the download that brought the code
    // has loaded already; a code without a picture draws nothing.
    const std::string png = DrawSvgAsPng(JmaIconSvg(code), kJmaIconWidth, kJmaIconHeight);
    if (png.empty()) {
        QFile::remove(file);
        return;
    }
    try {
        WriteFileAtomically(file.toStdString(), png);
    } catch (const TFileError &e) {
        FHost.ShowError(QString::fromStdString(e.what()));
    }
}

// `done` may run before this returns, when the areas are known or no address can be built;
// otherwise it runs when the answer comes. The office given replaces the one in the settings.
void TWeatherForecast::LookUpAreas(const QString &office, TAreasDone done)
{
    if (const auto known = FKnownAreas.find(office); known != FKnownAreas.end()) {
        done(office, known->second);
        return;
    }
    TJmaPlace place = FJmaPlace ? FJmaPlace() : TJmaPlace{};
    place.Office = office.toStdString();
    const std::string address = JmaDocumentAddress(place);
    if (address.empty()) {
        done(office, {});
        return;
    }
    // A client of its own, so the Abort below cannot cut off a running forecast download.
    if (!FAreaHttp)
        FAreaHttp = CreateHttpClient();
    // Only the office chosen last matters to the dialog.
    FAreaHttp->Abort();
    FAreaHttp->Get(QUrl(QString::fromStdString(address)), FPageLimits,
                   [this, office, done = std::move(done)](const THttpResult &r) {
                       const TJmaForecast forecast =
                           r.Ok ? ParseJmaForecast(
                                      std::string_view(r.Body.constData(), static_cast<std::size_t>(r.Body.size())), "")
                                : TJmaForecast{};
                       // An empty list is not remembered, so the next call for this office asks
                       // again.
                       if (!forecast.Areas.empty())
                           FKnownAreas[office] = forecast.Areas;
                       done(office, forecast.Areas);
                   });
}

// Fetches one icon at a time, each answer starting the next and days without an address being
// skipped. If day 3 fails, days 0 to 2 are already on disk, but FPictures is not rebuilt. With no
// addresses at all it goes straight to the rebuild.
void TWeatherForecast::DownloadIcon(int index)
{
    while (index < 10 && FIconUrls[static_cast<std::size_t>(index)].isEmpty())
        ++index;
    if (index >= 10) {
        RebuildPictures();
        End();
        return;
    }
    Http().Get(FIconUrls[static_cast<std::size_t>(index)], FIconLimits, [this, index](const THttpResult &r) {
        if (!r.Ok) {
            // The texts stay; the pictures keep their last complete state.
            FHost.ShowError(r.ErrorText);
            End();
            return;
        }
        try {
            WriteFileAtomically(IconFile(index).toStdString(),
                                std::string_view(r.Body.constData(), static_cast<std::size_t>(r.Body.size())));
        } catch (const TFileError &e) {
            FHost.ShowError(QString::fromStdString(e.what()));
            End();
            return;
        }
        DownloadIcon(index + 1);
    });
}

void TWeatherForecast::RebuildPictures()
{
    for (int i = 0; i < 10; ++i) {
        QImage picture(kIconWidth, kIconHeight, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, which would show through the transparent parts of an
        // icon.
        picture.fill(Qt::transparent);
        bool drawn = false;
        QImageReader reader(IconFile(i));
        // The file holds the answer's bytes, whatever the format; the reader
        // goes by the contents, not the name.
        reader.setDecideFormatFromContent(true);
        // In megabytes: a small file can declare a huge image, and the reader refuses to allocate
        // beyond this.
        reader.setAllocationLimit(64);
        const QImage image = reader.read();
        if (!image.isNull()) {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Stretched to 47 x 30 whatever the proportions of the source.
            painter.drawImage(QRect(0, 0, kIconWidth, kIconHeight), image);
            drawn = true;
        }
        FPictures[static_cast<std::size_t>(i)] = drawn ? picture : QImage();
    }
}

// FBusy is cleared before the signal, so a slot on Finished can start the next fetch. Callers
// return right after this and touch no state that such a fetch may have changed.
void TWeatherForecast::End()
{
    FBusy = false;
    emit Finished();
}

IHttpClient &TWeatherForecast::Http()
{
    if (!FHttp)
        FHttp = CreateHttpClient();
    return *FHttp;
}

} // namespace veltra
