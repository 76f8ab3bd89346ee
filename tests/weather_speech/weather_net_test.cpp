// The forecast, the version check and the speech as the program runs them:
// real requests to servers on 127.0.0.1 started here (plain and TLS with a
// certificate made for the run), real MeCab and espeak-ng, and a stand-in
// synthesiser library built with the tests.
#include "about/version_form.h"
#include "platform/cp932.h"
#include "platform/network_watch.h"
#include "platform/qt_color.h"
#include "tests/support/fake_machine.h"
#include "tests/support/network_threads.h"
#include "weather_speech/speech_player.h"
#include "weather_speech/weather_forecast.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <dlfcn.h>

#include <cstdint>
#include <memory>

using namespace veltra;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Callers notice it
// through what they check afterwards, such as the "RIFF" at the start of a sound file.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Missing parent folders are created first, so a test page can be placed at any depth. QVERIFY
// returns from this helper alone: the failure is recorded, but the caller goes on with its next
// line.
void WriteAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The loopback server of loopback_server.py, for as long as the object lives.
class TServer {
public:
    // Waits until the process has started and printed something, and takes its first line as the
    // port number. If either wait fails, Port stays 0, which initTestCase treats as a server that
    // did not come up.
    TServer(const QString &root, const QString &cert = {}, const QString &key = {})
    {
        QStringList args{QStringLiteral(VELTRA_LOOPBACK_SERVER), QStringLiteral("--root"), root,
                         QStringLiteral("--slow"), QStringLiteral("30")};
        // Without a certificate the server speaks plain HTTP. The key is passed along with the
        // certificate, so callers give both or neither.
        if (!cert.isEmpty())
            args << QStringLiteral("--cert") << cert << QStringLiteral("--key") << key;
        P.start(QStringLiteral(VELTRA_PYTHON), args);
        if (P.waitForStarted(10000) && P.waitForReadyRead(10000))
            Port = P.readLine().trimmed().toInt();
    }
    ~TServer()
    {
        // Closing the server's standard input is its sign to end. It gets three seconds to go by
        // itself, then it is killed and waited for again, so that no running process is left
        // behind when P is destroyed.
        P.closeWriteChannel();
        if (!P.waitForFinished(3000)) {
            P.kill();
            P.waitForFinished(3000);
        }
    }
    QProcess P;
    int Port = 0;
};

// One forecast with its own data folder, and what it told.
struct TForecastRig {
    explicit TForecastRig(const QString &prefix)
    {
        // The prefix decides which entered addresses the forecast accepts, so each test passes one
        // that points at its loopback server.
        Site.ForecastPrefix = prefix.toStdString();
        // The callbacks hold the rig's own address and read Entered at the moment of the call. A
        // test can therefore change Entered between fetches, but the rig must stay where it was
        // built.
        TWeatherForecastHost host{
            Clock,
            Folder.path(),
            Site,
            [this] { return Entered; },
            [this](const QString &t) { Messages << t; },
            [this](const QString &t) { Errors << t; },
        };
        Forecast = std::make_unique<TWeatherForecast>(std::move(host));
        // Keeps the last array told and counts the signals, so a test can tell a forecast that was
        // announced once from one announced twice or not at all.
        QObject::connect(Forecast.get(), &TWeatherForecast::ForecastChanged, [this](const TWeatherDataArray &d) {
            Told = d;
            ++ToldCount;
        });
        THttpLimits page, icon;
        // Short enough for the slow server to miss them, long enough for a
        // busy machine running a sanitized build.
        page.ConnectMs = icon.ConnectMs = 5000;
        // Ten seconds for the whole transfer lies well inside the twenty seconds the rigs wait for
        // Finished, so a fetch that runs into its limit still ends within the wait.
        page.TotalMs = icon.TotalMs = 10000;
        page.MaxBytes = 1024 * 1024;
        icon.MaxBytes = 64 * 1024;
        Forecast->SetLimits(page, icon);
    }
    // Fetches and waits for the end.
    bool Fetch(const QString &entered)
    {
        // True means that a fetch was started and came to its end, not that it succeeded; failures
        // show in Times(), Messages and Errors. The spy is created before GetWeather so that no
        // end can slip past it.
        Entered = entered;
        QSignalSpy finished(Forecast.get(), &TWeatherForecast::Finished);
        Forecast->GetWeather();
        // A refused address leaves nothing under way and no Finished would follow, so the answer
        // is given at once instead of after the full wait.
        if (!Forecast->Busy())
            return false;
        return finished.wait(20000);
    }
    QString Icon(int i) const { return Folder.path() + QStringLiteral("/WeatherIcon/Weather%1.png").arg(i); }
    const TWeatherDataArray &Data() const { return Forecast->Data(); }
    const TWeatherTimes &Times() const { return Forecast->Times(); }

    QTemporaryDir Folder;
    // Dates count in days, with the time of day as the fraction: 0.5 is noon on 5 March 2025, the
    // day the test page leads with. Adding 1 moves the clock by a day, 30.0 / 86400 by thirty
    // seconds.
    TFakeClock Clock{EncodeDate(2025, 3, 5) + 0.5};
    TWeatherSite Site;
    TWeatherDataArray Told{};
    int ToldCount = 0;
    QString Entered;
    QStringList Messages, Errors;
    // Declared last so that it is destroyed first, while the clock, the folder and the lists its
    // callbacks write to still exist.
    std::unique_ptr<TWeatherForecast> Forecast;
};

QByteArray Png(QColor color)
{
    // One flat colour, so the picture can be scaled to another size and a pixel in the middle
    // still has exactly the colour that was drawn.
    QImage image(16, 10, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers from a flag owned by the test. Flipping the flag sends no signal, so a test that wants
// the forecast to react must also emit Changed itself.
class TFakeNetwork final : public INetworkWatch {
public:
    explicit TFakeNetwork(bool &online) : FOnline(online) {}
    bool Online() const override { return FOnline; }

private:
    // A reference, not a copy: the flag has to outlive this object, and a change to it shows at
    // the next call of Online().
    bool &FOnline;
};

// A forecast on the weather service's document at `base`.
struct TJmaRig : TForecastRig {
    explicit TJmaRig(const QString &base) : TForecastRig(QString())
    {
        // The base is built with an empty prefix because the address comes from Place here. The
        // forecast asks for Place through a callback, so a test can change the office or the base
        // address and the next fetch uses it.
        Place.Office = "130000";
        Place.Area = "130010";
        Place.BaseAddress = base.toStdString();
        // Replaces the base rig's clock: 18.0 / 24 is 0.75 of a day, so it is six in the evening
        // on 2 January 2025.
        Clock.NowValue = EncodeDate(2025, 1, 2) + 18.0 / 24;
        Forecast->UseJmaSource([] { return TWeatherSource::Jma; }, [this] { return Place; });
        auto network = std::make_unique<TFakeNetwork>(Online);
        // The plain pointer is taken before ownership moves to the forecast. It is for emitting
        // Changed and is valid only while the forecast keeps the watch.
        Network = network.get();
        Forecast->SetNetworkWatch(std::move(network));
    }
    // Hides the base's Fetch, since there is no entered address to pass. It also requires the
    // status to be Fetching right after the start, even when the network watch says offline.
    bool Fetch()
    {
        QSignalSpy finished(Forecast.get(), &TWeatherForecast::Finished);
        Forecast->GetWeather();
        if (!Forecast->Busy() || Forecast->Status() != TWeatherStatus::Fetching)
            return false;
        return finished.wait(20000);
    }
    TJmaPlace Place;
    bool Online = true;
    TFakeNetwork *Network = nullptr;
};

// A 1 x 1 GIF: some sites still send their icons in it under a .png name.
const QByteArray kGif =
    QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");

} // namespace

// The tests share the served folder and the two servers, which initTestCase prepares and
// cleanupTestCase takes down. Everything else, such as rigs, forms and speech folders, is made
// anew inside each test, so tests do not depend on one another's results. A new page or icon has
// to be written in initTestCase.
class TWeatherSpeechNetTest : public QObject {
    Q_OBJECT

private:
    // The folder both servers serve. The certificate and its key are written into it as well.
    QTemporaryDir FRoot;
    QString FCert, FKey;
    // Python takes its time to start, so both servers serve every test.
    std::unique_ptr<TServer> FPlain, FTls;

    // The full page with its icons moved to this server.
    QByteArray LocalPage(const QString &extraIcon = {})
    {
        QByteArray page = ReadAll(QStringLiteral(VELTRA_WEATHER_PAGES_DIR "/full.html"));
        page.replace("https://icons.example", "");
        if (!extraIcon.isEmpty())
            page.replace("/small/102.png", extraIcon.toUtf8());
        return page;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        const QString root = FRoot.path();
        // Three forecasts that differ in day 3's icon: 1/2/3/4 has a good one, 9/9/9/9 one
        // answered with 404, and 8/8/8/8 one whose data never ends.
        WriteAll(root + "/forecast/1/2/3/4/index.html", LocalPage());
        WriteAll(root + "/forecast/9/9/9/9/index.html", LocalPage(QStringLiteral("/status/404/x.png")));
        WriteAll(root + "/forecast/8/8/8/8/index.html", LocalPage(QStringLiteral("/endless/x.png")));
        for (const char *name : {"large/100", "large/300", "small/101", "small/102", "small/200", "small/201",
                                 "small/202", "small/300", "small/313"})
            WriteAll(root + "/" + name + ".png", Png(Qt::red));
        // Day 9's icon is the GIF under a .png name, so every good fetch also shows that pictures
        // are recognised by their content.
        WriteAll(root + "/small/400.png", kGif);
        WriteAll(root + "/jma/130000.json", ReadAll(QStringLiteral(VELTRA_WEATHER_PAGES_DIR "/jma_130000.json")));
        // An HTML page under the document's name: the request succeeds, and the failure has to
        // come from reading the content.
        WriteAll(root + "/notjma/130000.json", LocalPage());
        // The two maker sites have the same page and differ in the zip written below. With it the
        // version form reports the newest version; without it, it reports an older one and offers
        // the button.
        WriteAll(root + "/site/index.html", "maker");
        WriteAll(root + "/newest/index.html", "maker");
        // Bigger than anything a probe would read: its HEAD must still count.
        WriteAll(root + "/newest/Veltra177.zip", QByteArray(512 * 1024, 'z'));

        FCert = root + "/cert.pem";
        FKey = root + "/key.pem";
        QProcess openssl;
        // The certificate signs itself, so a client can be given it as its own authority. The IP
        // entry in subjectAltName is needed because the servers are addressed by number, and
        // -nodes leaves the key without a passphrase that nobody could type in.
        openssl.start(QStringLiteral(VELTRA_OPENSSL),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", FKey, "-out", FCert});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        FPlain = std::make_unique<TServer>(root);
        FTls = std::make_unique<TServer>(root, FCert, FKey);
        // A server that failed to start has port 0. Failing here keeps QtTest from running the
        // tests against addresses that cannot answer.
        QVERIFY(FPlain->Port > 0 && FTls->Port > 0);
    }

    void cleanupTestCase()
    {
        FPlain.reset();
        FTls.reset();
        veltra::test::WaitForNetworkThreadsToEnd();
    }

    void forecastOverHttpAndHttps()
    {
        const struct {
            const char *scheme;
            int port;
        } servers[] = {{"http", FPlain->Port}, {"https", FTls->Port}};
        for (const auto &s : servers) {
            const QString prefix = QStringLiteral("%1://127.0.0.1:%2/forecast/").arg(s.scheme).arg(s.port);
            TForecastRig rig(prefix);
            QFile pem(FCert);
            QVERIFY(pem.open(QIODevice::ReadOnly));
            // This makes the self-signed certificate acceptable to this one forecast. The plain
            // server has no use for it, and the untrusted rig further down leaves the call out in
            // order to fail.
            rig.Forecast->Http().AddCaCertificates(pem.readAll());
            // Anything after the fourth segment is cut off.
            QVERIFY(rig.Fetch(prefix + "1/2/3/4/5.html"));
            QCOMPARE(rig.Times().TryCount, 0);
            QCOMPARE(rig.Times().MissTime, 0.0);
            // Day 0 is the date in the page's heading and the days count on from it: 5 March plus
            // 9 is 14 March.
            QCOMPARE(rig.Data()[0].Date, EncodeDate(2025, 3, 5));
            QCOMPARE(rig.Data()[9].Date, EncodeDate(2025, 3, 14));
            QCOMPARE(QString::fromStdString(rig.Data()[0].Str), QStringLiteral("晴のち曇 25°C/15°C"));
            QCOMPARE(QString::fromStdString(rig.Data()[9].Str), QStringLiteral("雪 2°C/-5°C"));
            QCOMPARE(rig.Forecast->PlaceCaption(), QStringLiteral("天気予報URL: 東京都千代田区"));
            QCOMPARE(QString::fromStdString(rig.Data()[3].IconFile), rig.Icon(3));
            for (int i = 0; i < 10; ++i) {
                const QImage picture = rig.Forecast->Picture(i);
                QVERIFY2(!picture.isNull(), qPrintable(QString::number(i)));
                QCOMPARE(picture.size(), QSize(47, 30));
                QVERIFY(QFile::exists(rig.Icon(i)));
            }
            // The point (20, 15) is well inside the 47 by 30 picture, away from edges that scaling
            // might blend.
            QCOMPARE(QColor(rig.Forecast->Picture(0).pixel(20, 15)), QColor(Qt::red));
            QVERIFY(rig.Errors.isEmpty() && rig.Messages.isEmpty());
            // Whoever shows the texts was told them once.
            QCOMPARE(rig.ToldCount, 1);
            for (std::size_t i = 0; i < 10; ++i) {
                QCOMPARE(rig.Told[i].Date, rig.Data()[i].Date);
                QCOMPARE(rig.Told[i].Str, rig.Data()[i].Str);
                QCOMPARE(rig.Told[i].IconFile, rig.Data()[i].IconFile);
            }
        }

        // A certificate the machine does not trust is a failed fetch, silently.
        const QString prefix = QStringLiteral("https://127.0.0.1:%1/forecast/").arg(FTls->Port);
        TForecastRig untrusted(prefix);
        // Fetch is true because the attempt ran to its end. The failure shows in the try count of
        // 1, the empty text and the absence of any announcement.
        QVERIFY(untrusted.Fetch(prefix + "1/2/3/4/"));
        QCOMPARE(untrusted.Times().TryCount, 1);
        QCOMPARE(untrusted.Data()[0].Str, std::string());
        QVERIFY(untrusted.Messages.isEmpty());
        QCOMPARE(untrusted.ToldCount, 0);
    }

    void badAnswersAreFailedFetches()
    {
        const QString prefix = QStringLiteral("http://127.0.0.1:%1/").arg(FPlain->Port);
        TForecastRig rig(prefix);
        // Slow to answer, never-ending, redirected, an error status, an empty page.
        const char *pages[] = {"slow/a/b/c/", "endless/a/b/c/", "redirect-to/forecast/1/2/", "status/500/a/b/",
                               "status/200/a/b/"};
        int n = 0;
        // Every path has four segments after the prefix, the shape of a forecast address, so each
        // is accepted and really requested. The same rig is used throughout because the failures
        // have to add up.
        for (const char *page : pages) {
            QElapsedTimer timer;
            timer.start();
            QVERIFY2(rig.Fetch(prefix + page), page);
            // Above the ten seconds allowed for a page, with room for a busy machine. Without that
            // limit the slow and the endless page would run past it.
            QVERIFY2(timer.elapsed() < 15000, page);
            ++n;
            // The fourth failure in a row is told once and starts the count anew.
            QCOMPARE(rig.Times().TryCount, n % 4);
            QCOMPARE(rig.Times().MissTime, n % 4 ? rig.Clock.NowValue : 0.0);
            QCOMPARE(rig.Messages.size(), n >= 4 ? 1 : 0);
        }
        QCOMPARE(rig.Messages.value(0), QStringLiteral("天気予報の取得に失敗しました。"));
        QVERIFY(rig.Errors.isEmpty());

        // An address that is not one of the site's pages is told at once.
        rig.Messages.clear();
        QVERIFY(!rig.Fetch(QStringLiteral("https://elsewhere.example/forecast/1/2/3/4/")));
        QCOMPARE(rig.Messages.size(), 1);
        QVERIFY(rig.Messages[0].endsWith(QStringLiteral("もう一度設定画面で天気予報URLを設定してください。")));
    }

    void failedIconKeepsThePicturesAndNoHalfFile()
    {
        const QString prefix = QStringLiteral("http://127.0.0.1:%1/forecast/").arg(FPlain->Port);
        TForecastRig rig(prefix);
        // A complete fetch first, so that ten icon files and ten pictures exist for the failing
        // fetches to keep or remove.
        QVERIFY(rig.Fetch(prefix + "1/2/3/4/"));
        const QImage before = rig.Forecast->Picture(5);
        QVERIFY(!before.isNull());

        // Day 3's icon never ends, then one that is not there.
        for (const char *page : {"8/8/8/8/", "9/9/9/9/"}) {
            rig.Errors.clear();
            // The page itself arrives, so the fetch counts as a success with a try count of 0 and
            // the new texts are taken. The icon's failure is reported once, through Errors and not
            // through Messages.
            QVERIFY(rig.Fetch(prefix + page));
            QVERIFY2(rig.Errors.size() == 1, qPrintable(QStringLiteral("tries %1").arg(rig.Times().TryCount)));
            QCOMPARE(rig.Times().TryCount, 0);
            QCOMPARE(QString::fromStdString(rig.Data()[3].Str), QStringLiteral("晴一時雨 21°C/11°C"));
            QVERIFY(QFile::exists(rig.Icon(2)));
            QVERIFY(!QFile::exists(rig.Icon(3)));
            // Day 4's icon was on disk after the first fetch and its address is good, yet it is
            // gone: the old files are cleared and loading stops at the first icon that fails.
            // Files 0 to 2 remain, which makes the three counted below.
            QVERIFY(!QFile::exists(rig.Icon(4)));
            // The pictures in memory are a separate matter from the files: day 5 still shows the
            // one from the complete fetch.
            QCOMPARE(rig.Forecast->Picture(5), before);
            QCOMPARE(QDir(rig.Folder.path() + "/WeatherIcon").entryList(QDir::Files).size(), 3);
        }
    }

    void oneFetchAtATime()
    {
        const QString prefix = QStringLiteral("http://127.0.0.1:%1/").arg(FPlain->Port);
        TForecastRig rig(prefix);
        rig.Entered = prefix + "slow/a/b/c/";
        QSignalSpy finished(rig.Forecast.get(), &TWeatherForecast::Finished);
        rig.Forecast->GetWeather();
        // The second call comes while the first fetch is waiting for the slow server and must be
        // ignored. Had it started a fetch of its own, a second Finished or a try count of 2 would
        // show it.
        rig.Forecast->GetWeather();
        // Ticks while it runs do not start another, even when one is due.
        rig.Clock.NowValue += 1;
        rig.Forecast->Tick();
        QVERIFY(finished.wait(20000));
        // Nothing else is under way, at the end or once its events have run,
        // and a tick that is not due starts nothing: no second end may come.
        QVERIFY(!rig.Forecast->Busy());
        rig.Forecast->Tick();
        QVERIFY(!finished.wait(300));
        QVERIFY(!rig.Forecast->Busy());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(rig.Times().TryCount, 1);
    }

    void changedAddressIsFetchedAtTheNextTick()
    {
        const QString prefix = QStringLiteral("http://127.0.0.1:%1/forecast/").arg(FPlain->Port);
        TForecastRig rig(prefix);
        rig.Entered = prefix + "1/2/3/4/";
        // Starting up fetches at once and notes the time in GetTime, from which the next regular
        // fetch is counted.
        rig.Forecast->StartUp();
        QVERIFY(rig.Forecast->Busy());
        QCOMPARE(rig.Times().GetTime, rig.Clock.NowValue);
        QTRY_VERIFY(!rig.Forecast->Busy());
        // Nothing due yet.
        rig.Clock.NowValue += 30.0 / 86400;
        rig.Forecast->Tick();
        QVERIFY(!rig.Forecast->Busy());
        // The settings dialog closed with another address.
        rig.Entered = prefix + "9/9/9/9/";
        // Only forty seconds at most have passed, far from an hour, so it is the changed address
        // alone that makes this tick fetch.
        rig.Forecast->Tick();
        QVERIFY(rig.Forecast->Busy());
        QCOMPARE(rig.Times().GetTime, rig.Clock.NowValue);
        QTRY_VERIFY(!rig.Forecast->Busy());
        // Closed again with the address changed and back: fetched at once,
        // the hour counted from now.
        rig.Clock.NowValue += 10.0 / 86400;
        rig.Forecast->AddressChanged();
        QVERIFY(rig.Forecast->Busy());
        QCOMPARE(rig.Times().GetTime, rig.Clock.NowValue);
        QTRY_VERIFY(!rig.Forecast->Busy());
        // Cleared: no fetches at all.
        rig.Entered.clear();
        // A whole day later a fetch would be due by the clock, so this shows that the empty
        // address is what holds it back.
        rig.Clock.NowValue += 1;
        rig.Forecast->Tick();
        QVERIFY(!rig.Forecast->Busy());
    }

    void jmaDocumentGivesTextsPicturesAndAreas()
    {
        TJmaRig rig(QStringLiteral("http://127.0.0.1:%1/jma/").arg(FPlain->Port));
        QVERIFY(rig.Fetch());
        QCOMPARE(rig.Forecast->Status(), TWeatherStatus::None);
        QCOMPARE(rig.Times().TryCount, 0);
        QCOMPARE(rig.Data()[0].Date, EncodeDate(2025, 1, 2));
        // Day 0 has words without temperatures, while the following days have both.
        QCOMPARE(QString::fromStdString(rig.Data()[0].Str), QStringLiteral("曇時々晴"));
        QCOMPARE(QString::fromStdString(rig.Data()[1].Str), QStringLiteral("曇時々晴 10°C/3°C"));
        QCOMPARE(QString::fromStdString(rig.Data()[5].Str), QStringLiteral("曇一時雨 13°C/5°C"));
        // The document reaches as far as day 7. Later days stay empty, which matches the limit of
        // 8 in the picture checks below.
        QCOMPARE(rig.Data()[8].Str, std::string());
        QCOMPARE(rig.Forecast->PlaceCaption(), QStringLiteral("天気予報: 東京都 東京地方"));
        QCOMPARE(rig.ToldCount, 1);
        // Drawn, not fetched: the days with a code have a picture, the others none.
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(QFile::exists(rig.Icon(i)), i < 8);
            QCOMPARE(rig.Forecast->Picture(i).isNull(), i >= 8);
        }
        QCOMPARE(QImage(rig.Icon(0)).size(), QSize(47, 30));

        // The dialog's areas: the fetched office's from memory, others fetched.
        std::vector<TJmaArea> areas;
        // The list for the office already fetched is handed over before LookUpAreas returns, which
        // is why it can be checked on the next line without waiting.
        rig.Forecast->LookUpAreas(QStringLiteral("130000"),
                                  [&](const QString &, const std::vector<TJmaArea> &a) { areas = a; });
        QCOMPARE(areas.size(), std::size_t(4));
        QCOMPARE(QString::fromStdString(areas[1].Name), QStringLiteral("伊豆諸島北部"));
        bool told = false;
        // The server has no document for this office, so the callback still comes, with an empty
        // list, but only after the request has failed. Hence the wait on a flag instead of a
        // direct check.
        rig.Forecast->LookUpAreas(QStringLiteral("474000"), [&](const QString &office, const std::vector<TJmaArea> &a) {
            told = office == QStringLiteral("474000") && a.empty();
        });
        QTRY_VERIFY(told);
        QVERIFY(rig.Errors.isEmpty() && rig.Messages.isEmpty());
    }

    void jmaFailuresAreToldApartAndRetriedWhenTheNetworkReturns()
    {
        const QString good = QStringLiteral("http://127.0.0.1:%1/jma/").arg(FPlain->Port);
        TJmaRig rig(QStringLiteral("http://127.0.0.1:%1/status/500/").arg(FPlain->Port));
        QVERIFY(rig.Fetch());
        QCOMPARE(rig.Forecast->Status(), TWeatherStatus::Failed);
        QCOMPARE(WeatherStatusText(rig.Forecast->Status()), QStringLiteral("天気予報を取得できません"));
        // Not a forecast document: a failed fetch, the texts untouched.
        rig.Place.BaseAddress = QStringLiteral("http://127.0.0.1:%1/notjma/").arg(FPlain->Port).toStdString();
        QVERIFY(rig.Fetch());
        QCOMPARE(rig.Times().TryCount, 2);
        QCOMPARE(rig.ToldCount, 0);

        rig.Online = false;
        // The address is still the one that fails; what changes is that the watch now says
        // offline, and the same failure gets the status Offline instead of Failed.
        QVERIFY(rig.Fetch());
        QCOMPARE(rig.Forecast->Status(), TWeatherStatus::Offline);
        QCOMPARE(WeatherStatusText(rig.Forecast->Status()), QStringLiteral("オフライン"));

        // Back online: fetched at once, not at the next hour.
        rig.Place.BaseAddress = good.toStdString();
        rig.Online = true;
        rig.Clock.NowValue += 5.0 / 86400;
        QSignalSpy finished(rig.Forecast.get(), &TWeatherForecast::Finished);
        // The flag and the good address are set before the signal, because the fetch starts inside
        // this call. Only five seconds have passed on the clock, so the hourly tick cannot be the
        // cause.
        rig.Network->Changed(true);
        QVERIFY(rig.Forecast->Busy());
        QCOMPARE(rig.Times().GetTime, rig.Clock.NowValue);
        QVERIFY(finished.wait(20000));
        QCOMPARE(rig.Forecast->Status(), TWeatherStatus::None);
        QCOMPARE(rig.Times().TryCount, 0);
        QCOMPARE(QString::fromStdString(rig.Data()[1].Str), QStringLiteral("曇時々晴 10°C/3°C"));
        // Once the forecast is in, a network that comes and goes changes nothing.
        rig.Network->Changed(false);
        rig.Network->Changed(true);
        QVERIFY(!rig.Forecast->Busy());

        // No office chosen (a new installation): nothing is fetched.
        rig.Place.Office.clear();
        rig.Forecast->GetWeather();
        QVERIFY(!rig.Forecast->Busy());
        // Neither a direct request nor a tick that is a day overdue may start a fetch without an
        // office.
        rig.Clock.NowValue += 1;
        rig.Forecast->Tick();
        QVERIFY(!rig.Forecast->Busy());
    }

    void versionCheck_data()
    {
        // The names and types here must match the QFETCH lines of versionCheck. An empty site
        // stands for an address where no server listens.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("button");
        QTest::newRow("newest") << "newest/"
                                << "最新バージョンです。" << false;
        QTest::newRow("older") << "site/"
                               << "最新バージョンではありません。" << true;
        QTest::newRow("error") << "status/500/"
                               << "作者のサイトに接続できません。" << false;
        QTest::newRow("not-found page") << "redirect-to/site/404.htm/"
                                        << "作者のサイトに接続できません。" << false;
        QTest::newRow("followed redirect") << "redirect-to/newest/"
                                           << "最新バージョンです。" << false;
        QTest::newRow("unreachable") << ""
                                     << "作者のサイトに接続できません。" << false;
    }

    void versionCheck()
    {
        QFETCH(QString, site);
        QFETCH(QString, text);
        QFETCH(bool, button);
        TMakerSite maker;
        if (site.isEmpty()) {
            // A port nobody listens on.
            QTcpServer closed;
            // Listening reserves a free port whose number goes into the address. The server object
            // ends with this block, so by the time the form connects the port is closed and the
            // connection is refused.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            maker.Address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()).toStdString();
        } else {
            maker.Address = QStringLiteral("http://127.0.0.1:%1/%2").arg(FPlain->Port).arg(site).toStdString();
        }
        TVeltraVersionForm form(maker);
        QStringList opened;
        // Takes the place of opening a browser and records the address. Answering true reports
        // success, after which the form is expected to close.
        form.OpenAddress = [&opened](const QString &a) {
            opened << a;
            return true;
        };
        QSignalSpy done(&form, &TVeltraVersionForm::CheckFinished);
        form.show();
        // Read straight after show(), before the event loop has run, so the answer cannot have
        // replaced the interim text yet.
        QCOMPARE(form.LblCheckUpdate->text(), QStringLiteral("最新バージョンチェック中..."));
        QVERIFY(done.wait(15000));
        QCOMPARE(form.LblCheckUpdate->text(), text);
        QCOMPARE(form.BtnDownLoad->isVisible(), button);
        // Every text reads on the window's green, and the address lies inside it.
        const TColor back = QColorToColor(form.palette().color(QPalette::Window));
        for (const QLabel *label : {form.LblCheckUpdate, form.LblURL, form.Label2})
            QVERIFY2(ContrastRatio(QColorToColor(label->palette().color(QPalette::WindowText)), back) >=
                         kBodyTextContrast,
                     qPrintable(label->text()));
        QVERIFY(form.rect().contains(form.LblURL->geometry()));
        // A label narrower than its size hint would cut the address off, even though its frame
        // lies inside the window.
        QVERIFY(form.LblURL->width() >= form.LblURL->sizeHint().width());
        if (button) {
            QTest::mouseClick(form.BtnDownLoad, Qt::LeftButton);
            QCOMPARE(opened, QStringList{QString::fromStdString(maker.Address) + "page007.html#lcn007"});
            QVERIFY(!form.isVisible());
        }
    }

    void speaksThroughEspeakIntoSpeakWav()
    {
        QTemporaryDir folda, data;
        QStringList messages;
        TSpeech speech(folda.path(), data.path(), [&messages](const QString &t) { messages << t; });
        speech.SetPlaybackEnabled(false);
        QSignalSpy spoken(&speech, &TSpeech::Spoken);
        speech.Speak(TSpeechDay{3, 5, false, "", "大安", "晴 25°C/15°C", "", "[10:30]会議"});
        QVERIFY(spoken.wait(60000));
        QCOMPARE(spoken.size(), 1);
        QVERIFY(messages.isEmpty());
        const QByteArray wav = ReadAll(speech.WavPath());
        QVERIFY(wav.startsWith("RIFF"));
        QVERIFY(wav.size() > 44 + 22050); // more than half a second of sound
        int loudest = 0;
        // Samples start after the 44-byte header, 16 bits each, low byte first. The bytes 0C FE
        // give FE0C, which is -500 as a signed value. The unsigned casts keep a low byte of 80 or
        // more from spilling its sign into the high byte, and i + 1 guards against an odd last
        // byte.
        for (qsizetype i = 44; i + 1 < wav.size(); i += 2) {
            const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[i]) |
                                                          (static_cast<std::uint8_t>(wav[i + 1]) << 8));
            // Widening to int first lets the lowest sample, -32768, have a positive counterpart.
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
        QVERIFY2(loudest > 1000, qPrintable(QString::number(loudest)));
    }

    void playingSummaryKeepsTheNextOneQuiet()
    {
        QTemporaryDir folda, data;
        TSpeech speech(folda.path(), data.path(), [](const QString &) {});
        QSignalSpy spoken(&speech, &TSpeech::Spoken);
        QSignalSpy ended(&speech, &TSpeech::PlaybackEnded);
        const TSpeechDay day{3, 5, true, "", "", "", "", ""};
        // Playback stays enabled in this test, unlike the other speech tests, because Playing()
        // and PlaybackEnded are what it is about.
        speech.Speak(day);
        QVERIFY(spoken.wait(60000));
        QCOMPARE(spoken.size(), 1);
        QVERIFY(speech.Playing());
        speech.Speak(day);
        QCOMPARE(spoken.size(), 1);
        // The player ends by itself, with or without a sound server, and lets
        // go of the file.
        QVERIFY(ended.wait(20000) || ended.size() == 1);
        QVERIFY(!speech.Playing());
        speech.Speak(day);
        QVERIFY(spoken.wait(60000));
        // The total also covers the call made during playback: had it been carried out late, there
        // would be three.
        QCOMPARE(spoken.size(), 2);
    }

    // A hundred thousand characters: the editor is not held up while the
    // sound is made, a cancel (the program ending) takes effect at once,
    // and the sound made is no longer than what is played.
    void longTextIsSpokenOffTheInterfaceThreadBoundedAndCancellable()
    {
        // Ten thousand sentences of eight characters make 80,000 characters, enough for the work
        // to be still going on when Making() is asked.
        QString text;
        for (int i = 0; i < 10000; ++i)
            text += QStringLiteral("今日は会議です。");
        const TSpeechDay day{3, 5, false, "", "大安", "", "", text.toStdString()};
        QTemporaryDir folda, data;
        {
            TSpeech speech(folda.path(), data.path(), [](const QString &) {});
            speech.SetPlaybackEnabled(false);
            QElapsedTimer clock;
            clock.start();
            speech.Speak(day);
            // Speak has to return while the sound is still being made; doing the work in the call
            // itself would hold up the editor.
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(speech.Making());
            clock.restart();
            speech.Cancel();
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(!speech.Making());
            // Lets anything the cancelled work had already queued run, so a file written late
            // would be caught by the next check.
            QCoreApplication::processEvents();
            QVERIFY(!QFile::exists(speech.WavPath()));
        }
        TSpeech speech(folda.path(), data.path(), [](const QString &) {});
        speech.SetPlaybackEnabled(false);
        QSignalSpy spoken(&speech, &TSpeech::Spoken);
        speech.Speak(day);
        QVERIFY(spoken.wait(120000));
        const QByteArray wav = ReadAll(speech.WavPath());
        QVERIFY(wav.startsWith("RIFF"));
        // A WAV header holds the bytes per second at offset 28, low byte first. At 44100 bytes per
        // second, a file of 441044 bytes has 441000 of sound, and 441000 * 1000 / 44100 is 10000
        // ms. The 1000ll keeps the product in 64 bits.
        const quint32 byteRate = qFromLittleEndian<quint32>(wav.constData() + 28);
        QVERIFY(byteRate > 0);
        QVERIFY2((wav.size() - 44) * 1000ll / byteRate <= kMaxSpeechMs, qPrintable(QString::number(wav.size())));
    }

    void libraryBesideTheProgramIsUsedInstead()
    {
        QTemporaryDir folda, data;
        // QFile::copy does not create folders, so f1 must be there before the library is copied to
        // its place under the program's folder.
        QDir().mkpath(folda.path() + "/f1");
        QVERIFY(QFile::copy(QStringLiteral(VELTRA_STAND_IN), folda.path() + QString::fromLatin1(kSynthesiserLibrary)));
        QStringList messages;
        TSpeech speech(folda.path(), data.path(), [&messages](const QString &t) { messages << t; });
        speech.SetPlaybackEnabled(false);
        QSignalSpy spoken(&speech, &TSpeech::Spoken);
        speech.Speak(TSpeechDay{3, 5, true, "", "", "", "", ""});
        QVERIFY(spoken.wait(60000));
        QVERIFY(messages.isEmpty());
        const QByteArray wav = ReadAll(speech.WavPath());
        QCOMPARE(wav.size(), 44 + 8);
        const QByteArray samples = wav.mid(44);
        const std::int16_t halved[] = {500, -500, 2, -2};
        QCOMPARE(samples, QByteArray(reinterpret_cast<const char *>(halved), sizeof halved));

        // RTLD_NOLOAD returns a handle only if this very file is already loaded, so a handle
        // proves that the speech object opened the copy beside the program. It also gives access
        // to the same instance, with the text it was last given.
        void *library = ::dlopen((folda.path() + QString::fromLatin1(kSynthesiserLibrary)).toLocal8Bit().constData(),
                                 RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(library);
        using TLastKoe = const char *(*)();
        auto lastKoe = reinterpret_cast<TLastKoe>(::dlsym(library, "StandInLastKoe"));
        QVERIFY(lastKoe);
        // The text belongs to the library and is in code page 932. It is converted into a string
        // of its own before the handle is closed.
        const auto koe = Cp932ToUtf8(lastKoe());
        QVERIFY(koe);
        QVERIFY2(QString::fromStdString(*koe).startsWith(QStringLiteral("。まいとし、<NUMK VAL=3 COUNTER=がつ>")),
                 koe->c_str());
        ::dlclose(library);

        // A library without both functions: the person is told, nothing is spoken.
        QTemporaryDir otherFolda, otherData;
        QDir().mkpath(otherFolda.path() + "/f1");
        QVERIFY(QFile::copy(QStringLiteral(VELTRA_STAND_IN_INCOMPLETE),
                            otherFolda.path() + QString::fromLatin1(kSynthesiserLibrary)));
        QStringList told;
        TSpeech incomplete(otherFolda.path(), otherData.path(), [&told](const QString &t) { told << t; });
        incomplete.SetPlaybackEnabled(false);
        incomplete.Speak(TSpeechDay{3, 5, true, "", "", "", "", ""});
        // Checked without waiting: the missing function is noticed inside Speak, before any work
        // is started.
        QCOMPARE(told, QStringList{QStringLiteral("声のデータが存在しないためしゃべることができません。")});
        QVERIFY(!QFile::exists(incomplete.WavPath()));
    }
};

// The test class is declared in a .cpp file, so the code moc generates for Q_OBJECT has to be
// included here, after the class, for its slots and signals to link.
QTEST_MAIN(TWeatherSpeechNetTest)
#include "weather_net_test.moc"
