// The controller and the settings object against what a damaged, hostile or
// frozen data folder holds, and the end requested before the event loop
// runs. Offscreen, in a home folder of their own.
#include "calendar_window/window_layout.h"
#include "settings/data_folder.h"
#include "settings/font_file.h"
#include "settings/ini_file.h"
#include "tests/support/test_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace veltra {
namespace {

using test::TProgram;

// What the program says on stderr (its messages, with VELTRA_NO_MODAL set).
class TStderrCapture {
public:
    TStderrCapture()
    {
        std::fflush(stderr);
        FSaved = ::dup(STDERR_FILENO);
        FFile = std::tmpfile();
        ::dup2(::fileno(FFile), STDERR_FILENO);
    }
    ~TStderrCapture()
    {
        std::fflush(stderr);
        ::dup2(FSaved, STDERR_FILENO);
        ::close(FSaved);
        std::fclose(FFile);
    }
    QString Text()
    {
        std::fflush(stderr);
        std::rewind(FFile);
        QByteArray bytes;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, FFile)) > 0;)
            bytes.append(buf, static_cast<qsizetype>(n));
        return QString::fromUtf8(bytes);
    }

private:
    int FSaved = -1;
    FILE *FFile = nullptr;
};

class DamagedSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Home = std::make_unique<test::TTemporaryHome>();
        QVERIFY(Home->IsValid());
        qputenv("VELTRA_NO_MODAL", "1");
        Data = Home->Path() + "/Documents/Quenlo/VeltraData";
        QVERIFY(QDir().mkpath(Data));
    }
    void cleanup() { Home.reset(); }

    // A data folder that cannot be made is tried a bounded number of times,
    // a second apart, and then the start gives up saying why; nothing of the
    // settings is made.
    void aDataFolderThatCannotBeMadeEndsTheStartWithItsReason()
    {
        QFile blocker(QString::fromStdString(ScheduleFolderPath(Data.toStdString())));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where its folder must go
        blocker.close();
        TFakeClock clock(EncodeDate(2026, 12, 16) + 0.5);
        TFakeKeys keys;
        TNoStack stack;
        TStderrCapture err;
        TProgramCore core(clock, keys, stack);
        core.Main.DataFolderAttempts = 2;
        QVERIFY(!core.Start());
        QVERIFY(!core.Main.DataFolderError.isEmpty());
        QVERIFY(!core.Main.DataFolderInUse);
        QVERIFY(!core.Config);
        QCOMPARE(err.Text().count(core.Main.DataFolderError), 2);
    }

    // A signal during start-up asks for the end before the event loop runs;
    // that request used to be lost and every later one refused.
    void anEndRequestedBeforeTheEventLoopEndsIt()
    {
        TProgram p;
        p.Main.Close();
        // Should the request be lost, this ends the loop and the test fails.
        QTimer lost;
        lost.setSingleShot(true);
        connect(&lost, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        lost.start(20000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(TIniFile(ConfigIni()).SectionExists("CalForm1"));
        // A later request (the menu, another SIGTERM) still ends the loop.
        p.Main.Close();
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void aReadOnlySettingsFileIsLeftAloneAndSaidOnce()
    {
        const QByteArray frozen = "[Calendar]\r\nCount=1\r\n";
        WriteConfig(frozen);
        QVERIFY(QFile::setPermissions(Data + "/Config.ini", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        TStderrCapture err;
        {
            TProgram p;
            QCoreApplication::processEvents(); // the queued notice about the read-only file
            p.Main.ToggleTransparent(1);
            p.Config->ApplyCalendarCount(1);
            p.Main.NavigateTo(EncodeDate(2027, 1, 1));
            p.Main.FormCloseQuery();
        }
        QFile f(Data + "/Config.ini");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), frozen);
        QCOMPARE(f.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        const QString said = err.Text();
        QCOMPARE(said.count(QStringLiteral("読み取り専用")), 1);
        QVERIFY2(said.contains(Data + "/Config.ini"), qPrintable(said));
    }

    void temporaryFilesOfAKilledWriteAreGoneAfterTheNextStart()
    {
        const QStringList stale = {QStringLiteral("Config.ini.tmp-Ab12Cd"),
                                   QStringLiteral("Schedule/2026_12_16.txt.tmp-000000")};
        for (const QString &name : stale) {
            QDir().mkpath(QFileInfo(Data + "/" + name).path());
            QFile f(Data + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TProgram p;
        QVERIFY(!QFileInfo::exists(Data + "/Config.ini.tmp-Ab12Cd"));
        QVERIFY(!QFileInfo::exists(Data + "/Schedule/2026_12_16.txt.tmp-000000"));
    }

    void temporaryFilesOfAKilledSoundOrPictureWriteAreGoneAfterTheNextStart()
    {
        const QStringList stale = {QStringLiteral("Speak.wav.tmp-q1W2e3"),
                                   QStringLiteral("WeatherIcon/Weather0.png.tmp-Zz9Yy8")};
        for (const QString &name : stale) {
            QDir().mkpath(QFileInfo(Data + "/" + name).path());
            QFile f(Data + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TProgram p;
        for (const QString &name : stale)
            QVERIFY2(!QFileInfo::exists(Data + "/" + name), qPrintable(name));
    }

    void hugeStoredWindowSizesAreBoundedByTheDesktop()
    {
        WriteConfig("[Calendar]\r\nCount=2\r\nSameSize=0\r\n"
                    "[CalForm1]\r\nLeft=0\r\nTop=0\r\nWidth=100000\r\nHeight=100000\r\n"
                    "[CalForm2]\r\nLeft=0\r\nTop=0\r\nWidth=32767\r\nHeight=-4\r\n");
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        TProgram p;
        QCOMPARE(p.Form(1)->size(), desktop.size());
        QCOMPARE(p.Form(2)->size(), QSize(desktop.width(), kMinCalendarSize));
        p.Main.FormCloseQuery();
        // What is written back is what was used, so the next start is sane too.
        const TIniFile ini(ConfigIni());
        QCOMPARE(ini.ReadInteger("CalForm1", "Width", 0), desktop.width());
        QCOMPARE(ini.ReadInteger("CalForm2", "Height", 0), kMinCalendarSize);
    }

    void aHugeFontSizeIsBoundedBeforeUse()
    {
        WriteConfig("[Calendar]\r\nCount=1\r\n");
        // Size 1300579066 from a damaged record used to keep start-up busy
        // for good in the caption shrinking.
        WriteFontFile(PanelFontPath(Data.toStdString(), 1), {"DejaVu Sans", 1, 1300579066, fsBold, 0});
        TProgram p;
        QVERIFY(p.Main.Calendars->PanelFontDataExist[1]);
        QCOMPARE(p.Form(1)->PanelFont().pointSize(), kMaxFontPoints);
        QVERIFY(p.Form(1)->BevelLabel1->font().pointSize() <= kMaxFontPoints);
    }

    void monthsStopAtTheLastMonthOfTheCalendar()
    {
        WriteConfig("[Calendar]\r\nCount=4\r\nShowMonth=1\r\nMonth=9999/11/01\r\n");
        TProgram p;
        // Windows 3 and 4 showed 1899-12.
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(p.Form(n)->Calendar->Year(), 9999);
            QCOMPARE(p.Form(n)->Calendar->Month(), 8 + n);
        }
        // ">" in window 1 goes nowhere past the end.
        p.Main.NavigateTo(IncMonth(FirstDayOfMonth(p.Form(1)->Calendar->Date()), 1));
        QCOMPARE(p.Form(1)->Calendar->Month(), 9);
        QCOMPARE(p.Form(4)->Calendar->Month(), 12);
        QCOMPARE(TIniFile(ConfigIni()).ReadDate("Calendar", "Month", 0), EncodeDate(9999, 9, 1));

        // One window: ">" on 9999-12 stays there; "<" on 0001-01 likewise.
        p.Config->ApplyCalendarCount(1);
        p.Main.NavigateTo(EncodeDate(9999, 12, 1));
        p.Main.NavigateTo(IncMonth(FirstDayOfMonth(p.Form(1)->Calendar->Date()), 1));
        QCOMPARE(p.Form(1)->Calendar->Year(), 9999);
        QCOMPARE(p.Form(1)->Calendar->Month(), 12);
        p.Main.NavigateTo(EncodeDate(1, 1, 1));
        p.Main.NavigateTo(IncMonth(FirstDayOfMonth(p.Form(1)->Calendar->Date()), -1));
        QCOMPARE(p.Form(1)->Calendar->Year(), 1);
        QCOMPARE(p.Form(1)->Calendar->Month(), 1);
    }

private:
    std::string ConfigIni() const { return ConfigIniPath(Data.toStdString()); }
    void WriteConfig(const QByteArray &bytes)
    {
        QFile f(Data + "/Config.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    std::unique_ptr<test::TTemporaryHome> Home;
    QString Data;
};

} // namespace
} // namespace veltra

QTEST_MAIN(veltra::DamagedSettingsTest)
#include "damaged_settings_test.moc"
