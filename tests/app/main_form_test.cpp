// The controller and the settings object on the offscreen platform, in a
// home folder of their own: first start, wheel resizing and fading, the
// see-through toggle, and the layout stored at the end and read back.
#include "settings/data_folder.h"
#include "settings/font_file.h"
#include "settings/ini_file.h"
#include "app/theme.h"
#include "tests/support/paint_recorder.h"
#include "tests/support/test_program.h"

#include <QBackingStore>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>

namespace veltra {
namespace {

using test::Settle;
using test::TProgram;

// Where the wheel resizes a window: its header.
QPoint HeaderPoint(const TProgram &p, int n)
{
    return p.Form(n)->mapToGlobal(QPoint(p.Form(n)->width() / 2, 5));
}

class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Home = std::make_unique<test::TTemporaryHome>();
        QVERIFY(Home->IsValid());
    }
    void cleanup() { Home.reset(); }

    // A second program on the same data folder, started where the per-session
    // lock cannot see the first (another runtime or temporary folder), stops
    // before it changes anything there: not even a stale-looking write of the
    // first one is swept.
    void secondProgramOnTheDataFolderStopsBeforeTouchingIt()
    {
        const QString data = Home->Path() + "/Documents/Quenlo/VeltraData";
        QVERIFY(QDir().mkpath(data));
        const QString pending = data + "/Config.ini.tmp-A1b2C3";
        {
            QFile f(pending);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TSingleInstanceLock first;
        QCOMPARE(first.TryAcquireAnyOwner((data + "/Veltra.lock").toStdString()),
                 TSingleInstanceLock::TResult::Acquired);
        {
            TProgram second;
            QVERIFY(second.Main.DataFolderInUse);
            QVERIFY(second.Config == nullptr);
            QVERIFY(QFile::exists(pending));
            QVERIFY(!QFile::exists(data + "/Config.ini"));
        }
        first.Release();
        TProgram alone;
        QVERIFY(!alone.Main.DataFolderInUse && alone.Config);
        QVERIFY(!QFile::exists(pending));
    }

    // Moves, resizes and fades reach Config.ini a little after the last of
    // them, without any end of the program: one that never runs its close
    // (a lost X server, a kill) keeps them.
    void layoutIsStoredSoonAfterItChanges()
    {
        TProgram p;
        QVERIFY(!QFileInfo::exists(p.Config->ConfigIniFile()));
        const auto stored = [&p](const char *key) { return p.Ini().ReadInteger("CalForm1", key, -1); };
        const auto settle = [&p](std::uint32_t ms) {
            QCoreApplication::processEvents();
            p.Clock.Tick += ms;
            p.Main.Timer1Timer();
        };
        p.Form(1)->move(100, 120);
        settle(1000);
        QVERIFY(!QFileInfo::exists(p.Config->ConfigIniFile()));
        // Still moving: the wait starts again.
        p.Form(1)->move(140, 160);
        settle(1500);
        QVERIFY(!QFileInfo::exists(p.Config->ConfigIniFile()));
        settle(500);
        QCOMPARE(stored("Left"), 140);
        QCOMPARE(stored("Top"), 160);
        // The first start's looks go with it.
        QCOMPARE(p.Ini().ReadColor("Calendar", "BackColor_1", 0), 10757677);

        p.Form(1)->resize(360, 340);
        settle(TVeltraMainForm::kLayoutStoreDelayMs);
        QCOMPARE(stored("Width"), 360);
        QCOMPARE(stored("Height"), 340);

        p.Main.ActiveCalFormNo = 1;
        p.Main.HandleWheel(-120, p.GridPoint(1, 3, 0)); // the weekday row
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 107);
        settle(TVeltraMainForm::kLayoutStoreDelayMs);
        QCOMPARE(p.Ini().ReadInteger("Calendar", "AlphaBlendValue_1", -1), 107);
    }

    // The size tip over a header goes when the month asks, also on a desktop
    // that fades tool tips in (asked during the fade, it came up anyway and
    // stayed), and goes with its month. Checked well before the tip's own two
    // seconds run out.
    void sizeTipLeavesNoBoxBehind()
    {
        TProgram p;
        const bool general = QApplication::isEffectEnabled(Qt::UI_General);
        const bool fade = QApplication::isEffectEnabled(Qt::UI_FadeTooltip);
        const auto restore = qScopeGuard([=] {
            QApplication::setEffectEnabled(Qt::UI_FadeTooltip, fade);
            QApplication::setEffectEnabled(Qt::UI_General, general);
        });
        QApplication::setEffectEnabled(Qt::UI_General, true);
        QApplication::setEffectEnabled(Qt::UI_FadeTooltip, true);
        // The fade runs in a window of its own until the tip itself shows.
        const auto tipWindowUp = [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                const QByteArray cls = w->metaObject()->className();
                if (w->isVisible() && (cls == "QTipLabel" || cls == "QAlphaWidget"))
                    return true;
            }
            return false;
        };
        TplCalendarForm *f = p.Form(1);
        QVERIFY(f && f->isVisible());
        // Activation at the start (of a back window) would close any tip by
        // itself.
        QTRY_VERIFY(QApplication::activeWindow());
        // A tip asked away goes after a short delay, well inside its own two
        // seconds; then it must not come up again within longer than a fade
        // in takes.
        constexpr int kGoneBoundMs = 1200;
        constexpr int kFadeBoundMs = 500;

        p.Main.ShowSizeHint(f, HeaderPoint(p, 1));
        p.Main.HideSizeHint();
        QTRY_VERIFY_WITH_TIMEOUT(!tipWindowUp(), kGoneBoundMs);
        QVERIFY(!QTest::qWaitFor(tipWindowUp, kFadeBoundMs));

        p.Main.ShowSizeHint(f, HeaderPoint(p, 1));
        QTRY_VERIFY(tipWindowUp());
        f->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!tipWindowUp(), kGoneBoundMs);
        QVERIFY(!QTest::qWaitFor(tipWindowUp, kFadeBoundMs));
    }

    void qtsOwnTextsAreJapaneseWhateverTheLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTranslator *t = InstallJapaneseQtTexts(*qApp);
        QVERIFY2(t, "qt6-translations-l10n is missing");
        QMessageBox box(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
        QCoreApplication::removeTranslator(t);
        delete t;
        QLocale::setDefault(before);
    }

    void firstStartShowsOneWindowAtTheWorkAreasCorner()
    {
        TProgram p;
        QVERIFY(!p.Main.IsStart());
        QCOMPARE(p.Config->CalendarCount(), 1);
        QVERIFY(p.Form(2) == nullptr);
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(p.Form(1)->geometry(), QRect(work.right() + 1 - 500, work.bottom() + 1 - 500, 500, 500));
        QCOMPARE(p.Main.Calendars->ABackForm[1]->geometry(), p.Form(1)->geometry());
        QCOMPARE(p.Form(1)->Calendar->Date(), EncodeDate(2026, 12, 31));
        QCOMPARE(p.Form(1)->BevelLabel1->Caption(), QStringLiteral("December 2026 "));
        QCOMPARE(p.Form(1)->Color(), 10757677);
        QCOMPARE(p.Form(1)->PanelColor(), 14579830);
        QCOMPARE(p.Form(1)->PanelFontColor(), QColor(0, 255, 0));
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 87);
        QCOMPARE(p.Form(1)->Calendar->CellText(0, 0), QStringLiteral("Sun"));
        QCOMPARE(p.Main.TodayCalendarNo, 1);
        QVERIFY(QFileInfo(p.Main.DataFolda + "/Schedule").isDir());
        QVERIFY(!QFileInfo::exists(p.Config->ConfigIniFile()));
        // Grid cut to multiples of 7 and centred: 494 -> 490 at left 5.
        QCOMPARE(p.Form(1)->Calendar->width(), 490);
        QCOMPARE(p.Form(1)->Calendar->x(), 5);
    }

    void wheelResizesOverTheHeaderAndFadesOverEmptyCells()
    {
        TProgram p;
        p.Main.ActiveCalFormNo = 1;
        p.Form(1)->resize(300, 300);
        p.Main.HandleWheel(-120, HeaderPoint(p, 1));
        QCOMPARE(p.Form(1)->size(), QSize(330, 330));
        QCOMPARE(p.Main.Calendars->ABackForm[1]->size(), QSize(330, 330));
        p.Clock.Tick += 499; // a second notch within half a second is dropped
        p.Main.HandleWheel(-120, HeaderPoint(p, 1));
        QCOMPARE(p.Form(1)->size(), QSize(330, 330));
        p.Clock.Tick += 1;
        p.Keys.X = true;
        p.Main.HandleWheel(120, HeaderPoint(p, 1));
        QCOMPARE(p.Form(1)->size(), QSize(323, 330));
        p.Keys.X = false;

        // Fading: weekday row and empty cells only; a day number does nothing.
        p.Clock.Tick += 500;
        p.Main.HandleWheel(-120, p.GridPoint(1, 3, 0));
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 107);
        QCOMPARE(p.Main.Calendars->Opacity.CurrentCalFormAlphaBlendValue[1], 107);
        p.Clock.Tick += 500;
        p.Main.HandleWheel(120, p.GridPoint(1, 3, 2)); // 2026-12-09
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 107);
    }

    void doubleClickTogglesSeeThroughAndBack()
    {
        TProgram p;
        auto *back = p.Main.Calendars->ABackForm[1];
        p.Main.ToggleTransparent(1);
        QCOMPARE(back->AlphaBlendValue(), 0);
        QVERIFY(p.Main.Calendars->Opacity.IsCalFormTransparent[1]);
        p.Main.ToggleTransparent(1);
        QCOMPARE(back->AlphaBlendValue(), 87);
        QVERIFY(!p.Main.Calendars->Opacity.IsCalFormTransparent[1]);
        const TIniFile ini(p.Config->ConfigIniFile().toStdString());
        QCOMPARE(ini.ReadInteger("Calendar", "AlphaBlendValue_1", -1), 87);
        QCOMPARE(ini.ReadBool("Calendar", "Transparent1", true), false);
    }

    void layoutStoredAtCloseIsReadAtTheNextStart()
    {
        QRect stored;
        {
            TProgram p;
            p.Form(1)->setGeometry(40, 60, 350, 320);
            p.Main.FormCloseQuery();
            stored = p.Form(1)->geometry();
            const TIniFile ini(p.Config->ConfigIniFile().toStdString());
            QCOMPARE(ini.ReadInteger("Calendar", "Count", 0), 1);
            QCOMPARE(ini.ReadInteger("CalForm1", "Width", 0), 350);
            QCOMPARE(ini.ReadInteger("Calendar", "TodayCalendarNo", -1), 1);
            QCOMPARE(ini.ReadDate("Calendar", "Month", 0), EncodeDate(2026, 12, 1));
            QVERIFY(!ini.SectionExists("CalForm2"));
        }
        TProgram again;
        QCOMPARE(again.Form(1)->geometry(), stored);
        // The end of a first start also stores the looks it started with,
        // so the calendar does not change its colours or notation by itself.
        QCOMPARE(again.Form(1)->Color(), 10757677);
        QCOMPARE(again.Config->MonthMode(), 4);
        QCOMPARE(again.Form(1)->BevelLabel1->Caption(), QStringLiteral("December 2026 "));
    }

    void monthsWithoutStoredPlacesTakeTheDefaultsOrAreArranged()
    {
        const QString data = Home->Path() + "/Documents/Quenlo/VeltraData";
        QVERIFY(QDir().mkpath(data));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        const auto start = [&](int count) {
            QFile f(data + "/Config.ini");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QStringLiteral("[Calendar]\r\nCount=%1\r\n").arg(count).toUtf8());
        };
        // Two fit as 300 x 300 down the right edge.
        start(2);
        {
            TProgram p;
            QCOMPARE(p.Form(1)->geometry(), QRect(screen.width() - 300, 0, 300, 300));
            QCOMPARE(p.Form(2)->geometry(), QRect(screen.width() - 300, 300, 300, 300));
        }
        // Twelve would run off the bottom: arranged, all inside, none over
        // another, and stored before anything else happens.
        start(12);
        TProgram p;
        for (int n = 1; n <= 12; ++n) {
            QVERIFY2(work.contains(p.Form(n)->geometry()), qPrintable(QString::number(n)));
            for (int k = 1; k < n; ++k)
                QVERIFY(!p.Form(k)->geometry().intersects(p.Form(n)->geometry()));
        }
        QCOMPARE(p.Ini().ReadInteger("CalForm12", "Left", -1), p.Form(12)->x());
        QCOMPARE(p.Form(12)->geometry().bottomRight(), work.bottomRight());
    }

    void twoWindowsFromTheSettingsFileAndNavigation()
    {
        const QString data = Home->Path() + "/Documents/Quenlo/VeltraData";
        QVERIFY(QDir().mkpath(data));
        {
            QFile f(data + "/Config.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[calendar]\r\ncount=2\r\nMonthMode=4\r\n"
                    "[CalForm1]\r\nLeft=100\r\nTop=100\r\nWidth=320\r\nHeight=330\r\n"
                    "[CalForm2]\r\nLeft=-5000\r\nTop=200\r\nWidth=400\r\nHeight=400\r\n");
        }
        TProgram p;
        QCOMPARE(p.Config->CalendarCount(), 2);
        QVERIFY(p.Main.SubMenuCalendarCount[2]->isChecked());
        // Left of every monitor: the desktop's top-left corner; same size as
        // window 1 because "SameSize" defaults to on.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        QCOMPARE(p.Form(2)->geometry(), QRect(desktop.topLeft(), QSize(320, 330)));
        QCOMPARE(p.Main.Calendars->ABackForm[2]->size(), QSize(320, 330));
        // The clock sits in window 2 and its caption has a blank on each side.
        QVERIFY(p.Form(2)->BevelLblTime->isVisibleTo(p.Form(2)));
        QVERIFY(!p.Form(1)->BevelLblTime->isVisibleTo(p.Form(1)));
        QCOMPARE(p.Form(2)->BevelLabel1->Caption(), QStringLiteral(" January 2027 "));
        QVERIFY(p.Form(1)->PanelGo->isVisibleTo(p.Form(1)));
        QVERIFY(!p.Form(2)->PanelGo->isVisibleTo(p.Form(2)));

        // Next month from December: January and February, the grid on the
        // last day of February, never in March.
        p.Main.NavigateTo(EncodeDate(2027, 1, 1));
        QCOMPARE(p.Form(1)->Calendar->Date(), EncodeDate(2027, 1, 31));
        QCOMPARE(p.Form(2)->Calendar->Date(), EncodeDate(2027, 2, 28));
        QCOMPARE(p.Config->ShowMonth(), 1);
        QCOMPARE(p.Config->CalendarYearText(), QStringLiteral("2027"));
        QCOMPARE(p.Main.TodayCalendarNo, 0);
        const TIniFile ini(p.Config->ConfigIniFile().toStdString());
        QCOMPARE(ini.ReadInteger("Calendar", "ShowMonth", -1), 1);
        QCOMPARE(ini.ReadDate("Calendar", "Month", 0), EncodeDate(2027, 1, 1));
        p.Main.NavigateTo(EncodeDate(2026, 12, 1));
        QCOMPARE(p.Config->ShowMonth(), 0);
        QCOMPARE(p.Main.TodayCalendarNo, 1);
    }

    void looksFromTheFilesAndBack()
    {
        const QString data = Home->Path() + "/Documents/Quenlo/VeltraData";
        QVERIFY(QDir().mkpath(data));
        {
            QFile f(data + "/Config.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Calendar]\r\nCount=2\r\nBackColor_1=15793151\r\nTransparent2=1\r\n"
                    "AlphaBlendValue_2=120\r\nAlphaBlendValue_1=140\r\nDayTextColor1=255\r\n");
        }
        TFontFileRecord header;
        header.Name = "DejaVu Sans";
        header.Size = 20;
        header.Style = fsBold;
        header.Color = 0x00FF00;
        WriteFontFile(PanelFontPath(data.toStdString(), 1), header);

        TProgram p;
        // A stored header font of 20 points: the grid gets 20 / 1.3 = 15.
        QVERIFY(p.Main.Calendars->PanelFontDataExist[1]);
        QVERIFY(!p.Main.Calendars->PanelFontDataExist[2]);
        QCOMPARE(p.Form(1)->Calendar->GridFont().pointSize(), 15);
        QCOMPARE(p.Form(1)->PanelFont().pointSize(), 20);
        QCOMPARE(p.Form(1)->PanelFontColor(), QColor(0, 255, 0));
        QCOMPARE(p.Form(1)->Calendar->FontColor(), QColor(255, 0, 0));
        // Transparent wins over a stored opacity.
        QCOMPARE(p.Main.Calendars->ABackForm[2]->AlphaBlendValue(), 0);
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 140);
        QCOMPARE(p.Main.Calendars->Opacity.CurrentCalFormAlphaBlendValue[1], 140);
        QCOMPARE(p.Form(1)->Color(), 15793151);
        QCOMPARE(p.Form(2)->Color(), 15793151); // window 1's colour is the default

        // A font chosen with the dialog's button: 10 points gives a 13-point header.
        p.EditSettings(kLooksPart, [](TVeltraSettings &s) { s.Looks.CalendarFont.Size = 10; });
        p.Main.Calendars->FontChangedByBtn = true;
        p.Main.Calendars->ApplyCalendarFont(2);
        QCOMPARE(p.Form(2)->Calendar->GridFont().pointSize(), 10);
        QCOMPARE(p.Form(2)->PanelFont().pointSize(), 13);
        // Cream background: entry fields turn white; any other colour, cream.
        // Window 1 is cream already: another colour first, so that cream is a change.
        p.EditSettings(kLooksPart, [](TVeltraSettings &s) { s.Looks.Month[1].Back = 0x808080; });
        p.EditSettings(kLooksPart, [](TVeltraSettings &s) { s.Looks.Month[1].Back = 15793151; });
        QCOMPARE(p.Form(1)->LEYear->palette().color(QPalette::Base), QColor("#ffffff"));
        p.EditSettings(kLooksPart, [](TVeltraSettings &s) { s.Looks.Month[1].Back = 0x808080; });
        QCOMPARE(p.Form(1)->LEYear->palette().color(QPalette::Base), QColor("#fffbf0"));
        QCOMPARE(p.Main.Calendars->ABackForm[1]->Color(), 0x808080);

        p.Config->SaveCalendarLooks();
        const TIniFile ini(p.Config->ConfigIniFile().toStdString());
        QCOMPARE(ini.ReadColor("Calendar", "BackColor_1", 0), 0x808080);
        QCOMPARE(ini.ReadBool("Calendar", "Transparent2", false), true);
        QCOMPARE(ini.ReadInteger("Calendar", "AlphaBlendValue_2", -1), 0);
        QCOMPARE(ini.ReadColor("Calendar", "DayTextColor1", 0), 255);
        const auto saved = ReadFontFile(PanelFontPath(data.toStdString(), 2));
        QVERIFY(saved.has_value());
        QCOMPARE(saved->Size, 13);
        QVERIFY(ReadFontFile(CalendarFontPath(data.toStdString())).has_value());
    }

    // Font records as the original program writes them come back from a save
    // byte for byte: a face named in the other language than the one the
    // font list uses here, Tahoma's character set 0, a system colour.
    void fontRecordsReadAndWrittenBackAreUnchanged()
    {
        if (!QFontDatabase::hasFamily(QStringLiteral("IPAPGothic")))
            QSKIP("the IPA P Gothic face (fonts-ipafont-gothic) is not installed");
        const QString english = QStringLiteral("IPAPGothic"), japanese = QStringLiteral("IPA Pゴシック");
        const QString other = QFontDatabase::families().contains(english) ? japanese : english;
        const std::string data = (Home->Path() + "/Documents/Quenlo/VeltraData").toStdString();
        QVERIFY(QDir().mkpath(QString::fromStdString(data)));
        const auto bytesOf = [](const std::string &path) {
            QFile f(QString::fromStdString(path));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const TFontFileRecord calendar{other.toStdString(), 128, 11, fsItalic, static_cast<TColor>(0xFF000008)};
        const TFontFileRecord header{"Tahoma", 0, 12, fsBold, 0x0000FF};
        WriteFontFile(CalendarFontPath(data), calendar);
        WriteFontFile(PanelFontPath(data, 1), header);
        const QByteArray calendarBytes = bytesOf(CalendarFontPath(data));
        const QByteArray headerBytes = bytesOf(PanelFontPath(data, 1));
        {
            QFile f(QString::fromStdString(data) + "/Config.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Calendar]\r\nCount=1\r\n");
        }
        TProgram p;
        p.Config->SaveCalendarLooks();
        QCOMPARE(bytesOf(CalendarFontPath(data)), calendarBytes);
        QCOMPARE(bytesOf(PanelFontPath(data, 1)), headerBytes);
    }

    void dayInformationFromTheAlmanac()
    {
        TProgram p;
        QCOMPARE(p.Main.GetSekki(EncodeDate(2024, 2, 4)), std::string("立春"));
        QCOMPARE(p.Main.GetSekki(EncodeDate(2024, 1, 2)), std::string());
        TWeatherDataArray forecast{};
        forecast[0] = {EncodeDate(2024, 1, 1), "晴れ", ""};
        const TDayInfo info = p.Core.Days->PlainDayInfo(EncodeDate(2024, 1, 1), forecast);
        QCOMPARE(info.Rokuyo, std::string("赤口"));
        QCOMPARE(info.Holiday, std::string("元日"));
        QCOMPARE(info.Weather, std::string()); // no forecast address set
        QCOMPARE(info.PictureIndex, -1);
    }

    void calendarsStayShownWithoutATrayToBringThemBack()
    {
        TProgram p;
        QVERIFY(!p.Main.TrayIcon1); // the offscreen platform has no tray
        QVERIFY(p.Form(1)->isVisible());
        p.Main.MenuShowCalendar->trigger();
        QVERIFY(p.Main.MenuShowCalendar->isChecked());
        QVERIFY(p.Form(1)->isVisible());
    }

    void monthRolloverKeepsTheCurrentMonthInItsWindow()
    {
        TProgram p;
        p.Main.TodayCalendarNo = 1;
        p.Clock.NowValue = EncodeDate(2027, 1, 1) + 0.01;
        p.Main.Timer1Timer();
        QCOMPARE(p.Form(1)->Calendar->Date(), EncodeDate(2027, 1, 31));
        QCOMPARE(p.Main.TodayCalendarNo, 1);
        QCOMPARE(p.Main.CurrentDate, EncodeDate(2027, 1, 1));
    }

    // The tick's steps keep one order whichever parts the program has: the
    // popup's hide rule, the forecast, the day change, the blink and the
    // alarms, the sync, then the month, the layout, the clock and the
    // stacking.
    void tickStepsKeepTheirOrder()
    {
        {
            test::TProgramOptions options;
            options.ScheduleWindows = options.Forecast = options.CalDav = true;
            TProgram p(options);
            QCOMPARE(p.Main.Tick.Steps(),
                     (std::vector<std::string>{"day popup", "forecast", "day change", "blink and alarms", "sync",
                                               "month, clock and stacking"}));
        }
        TProgram bare;
        QCOMPARE(bare.Main.Tick.Steps(), (std::vector<std::string>{"day change", "month, clock and stacking"}));
    }

    // The clock ticking on within a day repaints no day; the day changing
    // repaints yesterday's cell and today's, not the month.
    void dayChangeRepaintsOnlyTheTwoCells()
    {
        TProgram p;
        auto *grid = p.Form(1)->Calendar;
        QVERIFY(QTest::qWaitForWindowExposed(p.Form(1)));
        test::TPaintRecorder painted(grid, p.Form(1));
        Settle();
        painted.Region = QRegion();

        p.Clock.NowValue += 2.0 / 86400;
        p.Main.Timer1Timer();
        Settle();
        QVERIFY2(painted.Region.isEmpty(), "a tick within the day repainted the grid");

        p.Clock.NowValue = EncodeDate(2026, 12, 17) + 0.0001;
        p.Main.Timer1Timer();
        Settle();
        QTRY_VERIFY(!painted.Region.isEmpty());
        QCOMPARE(painted.Region, QRegion(test::CellOf(grid, 16)) | QRegion(test::CellOf(grid, 17)));
    }

    // An idle month gives its paint buffer back; the next repaint, however
    // small, paints the whole month into a buffer of the window's size, so
    // nothing already on the screen is lost. The clock's month keeps its own.
    void anIdleMonthGivesItsPaintBufferBack()
    {
        TProgram p;
        TplCalendarForm *f = p.Form(1);
        QVERIFY(QTest::qWaitForWindowExposed(f));
        Settle();
        auto screen = [f] { return f->screen()->grabWindow(f->winId()).toImage(); };
        const QImage before = screen();
        QCOMPARE(before.size(), f->size() * f->devicePixelRatio());

        f->ReleasePaintBuffer();
        QVERIFY(f->PaintBufferReleased());
        QVERIFY(f->backingStore()->size().width() <= 1);
        f->Calendar->update(QRect(0, 0, 4, 4));
        Settle();
        QVERIFY(!f->PaintBufferReleased());
        QCOMPARE(f->backingStore()->size(), f->size());
        QCOMPARE(screen(), before);

        f->BevelLblTime->show();
        f->ReleasePaintBuffer();
        QVERIFY(!f->PaintBufferReleased());
    }

private:
    std::unique_ptr<test::TTemporaryHome> Home;
};

} // namespace
} // namespace veltra

QTEST_MAIN(veltra::MainFormTest)
#include "main_form_test.moc"
