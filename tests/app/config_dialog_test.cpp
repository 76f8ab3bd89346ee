// The settings dialog driven through its widgets on the offscreen platform,
// in a home folder of its own, with the month windows and the controller it
// changes: each tab, the close that writes the settings, and what the next
// start reads back. The tabs' parts that need no month window are tested
// with a stand-in for the program in tests/settings_dialog/.
#include "app/program_start.h"
#include "app/weather_speech_setup.h"
#include "schedules/alarm_box.h"
#include "settings_dialog/appearance_tab.h"
#include "settings_dialog/color_box.h"
#include "settings_dialog/config_dialog_ui.h"
#include "settings/font_file.h"
#include "settings/ini_file.h"
#include "settings_dialog/months_tab.h"
#include "settings_dialog/options_tab.h"
#include "tests/support/test_program.h"
#include "platform/qt_color.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace veltra {
namespace {

// The settings object's messages are kept, not shown.
struct TProgram : test::TProgram {
    explicit TProgram(const test::TProgramOptions &options = StartOptions()) : test::TProgram(options) {}
    TMonthsTab &Months() const { return *Config->DialogUi().Months; }
    TAppearanceTab &Looks() const { return *Config->DialogUi().Appearance; }
    TOptionsTab &Options() const { return *Config->DialogUi().Options; }
    void SetCount(int count)
    {
        Months().LECalendarMonths->setText(QString::number(count));
        Months().BtnOK->click();
    }

    static test::TProgramOptions StartOptions()
    {
        test::TProgramOptions options;
        options.CaptureMessages = true;
        return options;
    }
    static test::TProgramOptions ScheduleWindows()
    {
        test::TProgramOptions options = StartOptions();
        options.ScheduleWindows = true;
        return options;
    }
    static test::TProgramOptions WithForecast()
    {
        test::TProgramOptions options = StartOptions();
        options.Forecast = true;
        return options;
    }
};

// What a person's pick in a drop-down list does.
void Pick(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// A colour from the colour chooser of a colour box.
void PickColor(TColorBox *box, TColor color)
{
    box->ChooseCustom = [color](TColor) { return std::optional<TColor>(color); };
    Pick(box, box->count() - 1);
}

// The owner of the next box the program shows, which is closed at once.
QWidget *OwnerOfNextBox(const std::function<void()> &show, bool &shown)
{
    QWidget *owner = nullptr;
    shown = false;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = true;
            owner = box->parentWidget();
            box->accept();
        }
    });
    show();
    return owner;
}

class ConfigDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Home = std::make_unique<test::TTemporaryHome>();
        QVERIFY(Home->IsValid());
    }
    void cleanup() { Home.reset(); }

    void closingWritesTheLooksAndTheNextStartShowsThem()
    {
        {
            TProgram p;
            p.Config->OpenDialog();
            p.Months().RadioGroupFirstDayOfWeek->button(1)->click();
            p.Form(1)->Calendar->grab(); // the grid takes the first weekday when it paints
            QCOMPARE(p.Form(1)->Calendar->CellText(0, 0), QStringLiteral("Mon"));
            p.Months().CheckListBoxHolidayPartOf->item(1)->setCheckState(Qt::Checked);
            p.Months().CheckListBoxHolidayNumberOf->item(1)->setCheckState(Qt::Checked);
            QVERIFY(p.Config->Week().HolidayPartOf[1] && p.Config->Week().HolidayNumberOf[1]);
            p.Months().ComboBoxMonthMode->setCurrentIndex(0);
            QCOMPARE(p.Form(1)->BevelLabel1->Caption(), QStringLiteral("2026年12月 "));
            QVERIFY(p.Config->close());
            const TIniFile ini = p.Ini();
            QCOMPARE(ini.ReadInteger("Calendar", "StartOfWeek", -1), 1);
            QCOMPARE(ini.ReadBool("Calendar", "HolidayOfWeekPartOf1", false), true);
            QCOMPARE(ini.ReadInteger("Calendar", "MonthMode", -1), 0);
            QCOMPARE(ini.ReadInteger("Calendar", "WeekDayMode", -1), 1);
            QCOMPARE(ini.ReadColor("Calendar", "BackColor_1", 0), 10757677);
            QVERIFY(!ini.ValueExists("Weather", "URL"));
        }
        TProgram again;
        QCOMPARE(again.Form(1)->Color(), 10757677);
        QCOMPARE(again.Form(1)->Calendar->CellText(0, 0), QStringLiteral("Mon"));
        QCOMPARE(again.Form(1)->BevelLabel1->Caption(), QStringLiteral("2026年12月 "));
    }

    void countChangePlacesNewMonthsInsideTheWorkAreaAndBesideTheOthers()
    {
        TProgram p;
        p.Config->OpenDialog();
        for (const char *bad : {"13", "0", "", "word"}) {
            p.Months().LECalendarMonths->setText(QString::fromUtf8(bad));
            p.Months().BtnOK->click();
            QCOMPARE(p.Messages.takeLast(), QStringLiteral("カレンダーの数は半角で1～12を入力してください。"));
            QCOMPARE(p.Config->CalendarCount(), 1);
            QVERIFY(p.Main.Timer1.isActive());
        }
        // Small months, so that four fit beside each other on the screen.
        p.Form(1)->resize(200, 200);
        p.Main.Calendars->ABackForm[1]->resize(200, 200);
        p.SetCount(4);
        QCOMPARE(p.Config->CalendarCount(), 4);
        QVERIFY(p.Main.Timer1.isActive());
        QVERIFY(p.Main.SubMenuCalendarCount[4]->isChecked());
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        for (int n = 1; n <= 4; ++n) {
            QVERIFY2(p.Form(n)->isVisible(), qPrintable(QString::number(n)));
            QVERIFY(work.contains(p.Form(n)->geometry()));
            QCOMPARE(p.Main.Calendars->ABackForm[n]->geometry(), p.Form(n)->geometry());
            for (int k = 1; k < n; ++k)
                QVERIFY2(!p.Form(n)->geometry().intersects(p.Form(k)->geometry()),
                         qPrintable(QStringLiteral("month %1 over month %2").arg(n).arg(k)));
        }
        // "Same size" is on: the new months take window 1's size.
        QCOMPARE(p.Form(3)->size(), p.Form(1)->size());
        QCOMPARE(p.Ini().ReadInteger("Calendar", "Count", 0), 4);
        QCOMPARE(p.Looks().ComboBoxFontTekiyo->count(), 5);
        QCOMPARE(p.Looks().ComboBoxFontTekiyo->itemText(4), QStringLiteral("2027/03"));

        const QRect third = p.Form(3)->geometry();
        p.SetCount(2);
        QVERIFY(!p.Form(3)->isVisible() && !p.Main.Calendars->ABackForm[4]->isVisible());
        p.SetCount(3);
        QCOMPARE(p.Form(3)->geometry(), third);
        // The tray menu's count goes through the same action.
        p.Config->ApplyCalendarCount(1);
        QCOMPARE(p.Months().LECalendarMonths->text(), QStringLiteral("1"));
        QVERIFY(!p.Form(2)->isVisible());
    }

    void unappliedMonthsEditsAreDroppedAtClose()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.Months().RadioGroupShowMonth->button(1)->click();
        p.Months().LECalendarYear->setText(QStringLiteral("2019"));
        p.Months().LECalendarMonths->setText(QStringLiteral("5"));
        QVERIFY(p.Config->CalendarMonthsConfigChanged);
        QVERIFY(p.Config->close());
        QCOMPARE(p.Config->ShowMonth(), 0);
        QCOMPARE(p.Months().LECalendarMonths->text(), QStringLiteral("1"));
        QCOMPARE(p.Config->CalendarCount(), 1);
    }

    void yearAndMonthThatAreNoDateShowTheCurrentMonth()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.Months().RadioGroupShowMonth->button(1)->click();
        p.Months().LECalendarYear->setText(QStringLiteral("2019"));
        p.Months().LECalendarMonth->setText(QStringLiteral("13"));
        p.SetCount(1);
        QCOMPARE(p.Form(1)->Calendar->Month(), 12);
        QCOMPARE(p.Ini().ReadDate("Calendar", "Month", 0), EncodeDate(2026, 12, 16));
        p.Months().LECalendarYear->setText(QStringLiteral("word"));
        p.Months().LECalendarMonth->setText(QStringLiteral("5"));
        p.SetCount(1);
        QCOMPARE(p.Form(1)->Calendar->Year(), 2026);
        QCOMPARE(p.Ini().ReadDate("Calendar", "Month", 0), EncodeDate(2026, 12, 16));
    }

    // Under the program's dark theme an unticked holiday box was dark on
    // dark: its outline now stands out from the list at 3:1 or more.
    void untickedHolidayBoxesStandOut()
    {
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Window, QColor(0x2e, 0x30, 0x35));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
        QApplication::setPalette(dark);
        int outline = 0;
        {
            TProgram p;
            QListWidget *list = p.Months().CheckListBoxHolidayAll;
            const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
            list->setStyle(fusion.get());
            list->resize(120, list->height());
            const QImage img = list->grab().toImage();
            const QRect first = list->visualItemRect(list->item(1)); // Monday, unticked
            const TColor base = QColorToColor(dark.color(QPalette::Base));
            for (int y = first.top(); y <= first.bottom(); ++y)
                for (int x = first.left(); x < first.left() + first.height() + 4; ++x)
                    outline +=
                        ContrastRatio(QColorToColor(img.pixelColor(x + list->frameWidth(), y + list->frameWidth())),
                                      base) >= kLargeTextContrast;
            list->setStyle(nullptr);
        }
        QApplication::setPalette(before);
        QVERIFY2(outline >= 12, qPrintable(QString::number(outline)));
    }

    void backgroundForAllOrOneMonth()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.SetCount(3);
        auto &t = p.Looks();
        // All months until one is picked.
        QCOMPARE(t.ComboBoxCalendarBackColorTekiyo->currentIndex(), 0);
        QVERIFY(t.ColorBoxCalendarBackColor->isEnabled());
        Pick(t.ComboBoxCalendarBackColorTekiyo, 0);
        QVERIFY(t.ColorBoxCalendarBackColor->isEnabled());
        PickColor(t.ColorBoxCalendarBackColor, 0x336699);
        // A colour outside the list shows as a swatch, not as a code.
        QCOMPARE(t.ColorBoxCalendarBackColor->currentText(), QStringLiteral("その他の色"));
        QVERIFY(!t.ColorBoxCalendarBackColor->itemIcon(t.ColorBoxCalendarBackColor->currentIndex()).isNull());
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(p.Form(n)->Color(), 0x336699);
            QCOMPARE(p.Main.Calendars->ABackForm[n]->Color(), 0x336699);
        }
        const QColor entryColour = p.Form(1)->LEYear->palette().color(QPalette::Base);
        Pick(t.ComboBoxCalendarBackColorTekiyo, 2);
        QCOMPARE(t.ColorBoxCalendarBackColor->Selected(), 0x336699);
        PickColor(t.ColorBoxCalendarBackColor, 15793151);
        QCOMPARE(p.Form(2)->Color(), 15793151);
        QCOMPARE(p.Form(1)->Color(), 0x336699);
        QCOMPARE(p.Form(3)->Color(), 0x336699);
        QCOMPARE(p.Form(1)->LEYear->palette().color(QPalette::Base), entryColour);

        // The header takes the background colour when asked.
        Pick(t.ComboBoxYearMonthBackColorTekiyo, 3);
        t.CheckBoxSameMonthBackColor->click();
        QCOMPARE(p.Form(3)->PanelColor(), 0x336699);
        QVERIFY(!t.ColorBoxYearMonthBackColor->isEnabled());
        QCOMPARE(p.Config->CalendarPanelColor(), 0x336699);

        QVERIFY(p.Config->close());
        const TIniFile ini = p.Ini();
        QCOMPARE(ini.ReadColor("Calendar", "BackColor_2", 0), 15793151);
        QCOMPARE(ini.ReadColor("Calendar", "BackColor", 0), 15793151);
        QCOMPARE(ini.ReadColor("Calendar", "PanelColor_3", 0), 0x336699);
    }

    void textColoursAndOpacity()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.SetCount(2);
        auto &t = p.Looks();
        Pick(t.ComboBoxDayTextColorTekiyo, 2);
        PickColor(t.ColorBoxDayTextColor, 0x0000FF);
        QCOMPARE(p.Main.Calendars->NoHolidayTextColor[2], 0x0000FF);
        QCOMPARE(p.Form(2)->Calendar->FontColor(), QColor(255, 0, 0));
        QCOMPARE(p.Main.Calendars->NoHolidayTextColor[1], 12042541);
        Pick(t.ComboBoxHolidayTextColorTekiyo, 0);
        PickColor(t.ColorBoxHolidayTextColor, 0x00FF00);
        QCOMPARE(p.Main.Calendars->HolidayTextColor[1], 0x00FF00);
        QCOMPARE(p.Main.Calendars->HolidayTextColor[2], 0x00FF00);

        Pick(t.ComboBoxAlphaBlendTekiyo, 1);
        QCOMPARE(t.TrackBarAlphaBlend->value(), 87);
        t.TrackBarAlphaBlend->setValue(0);
        QVERIFY(p.Main.Calendars->Opacity.IsCalFormTransparent[1]);
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 0);
        t.TrackBarAlphaBlend->setValue(40);
        QVERIFY(!p.Main.Calendars->Opacity.IsCalFormTransparent[1]);
        QCOMPARE(p.Main.Calendars->Opacity.CurrentCalFormAlphaBlendValue[1], 40);
        QCOMPARE(p.Main.Calendars->ABackForm[2]->AlphaBlendValue(), 87);
    }

    void textOutlineForAllOrOneMonth()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.SetCount(2);
        auto &t = p.Looks();
        QVERIFY(t.CheckBoxTextOutline->isEnabled());
        QVERIFY(t.CheckBoxTextOutline->isChecked()); // a new home's months are outlined
        t.CheckBoxTextOutline->click();
        QVERIFY(!p.Form(1)->TextOutline() && !p.Form(2)->TextOutline());
        Pick(t.ComboBoxTextOutlineTekiyo, 2);
        t.CheckBoxTextOutline->click();
        QVERIFY(!p.Form(1)->TextOutline() && p.Form(2)->TextOutline());
    }

    void fontButton()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.SetCount(2);
        auto &t = p.Looks();
        int opened = 0;
        t.ChooseFont = [&opened](QFont &font, QColor &) {
            ++opened;
            font = QFont(QStringLiteral("DejaVu Sans"), 10);
            return true;
        };
        // The list starts on all months; emptied, the button asks for one.
        QCOMPARE(t.ComboBoxFontTekiyo->currentIndex(), 0);
        t.ComboBoxFontTekiyo->setCurrentIndex(-1);
        t.BtnCalendarFontClick();
        QCOMPARE(p.Messages.takeLast(), QStringLiteral("適用月を選択してください。"));
        QCOMPARE(opened, 0);
        Pick(t.ComboBoxFontTekiyo, 0);
        t.BtnCalendarFont->click();
        QCOMPARE(opened, 1);
        for (int n = 1; n <= 2; ++n) {
            QCOMPARE(p.Form(n)->Calendar->GridFont().pointSize(), 10);
            QCOMPARE(p.Form(n)->PanelFont().pointSize(), 13);
        }
        QCOMPARE(t.LblFontName->text(), QStringLiteral("DejaVu Sans"));
        QVERIFY(!p.Main.Calendars->FontChangedByBtn);
    }

    void sizeFieldsAndTheirLimits()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.SetCount(2);
        auto &t = p.Looks();
        t.CheckBoxSameSize->click(); // off
        QVERIFY(!p.Config->SameSize() && !p.Main.MenuSameSize->isChecked());
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        Pick(t.ComboBoxCalendarSizeTekiyo, 0);
        t.LECalendarWidth->setText(QStringLiteral("150"));
        t.LECalendarHeight->setText(QStringLiteral("99999"));
        t.BtnChangeCalendarSize->click();
        QCOMPARE(t.LECalendarWidth->text(), QStringLiteral("200"));
        QCOMPARE(t.LECalendarHeight->text(), QString::number(screen.height()));
        QCOMPARE(p.Form(2)->size(), QSize(200, screen.height()));
        QCOMPARE(p.Main.Calendars->ABackForm[2]->size(), QSize(200, screen.height()));
        // Item 0 turns "same size" back on, with the tray menu item.
        QVERIFY(p.Config->SameSize() && t.CheckBoxSameSize->isChecked());
        QVERIFY(p.Main.MenuSameSize->isChecked());

        // A valid width with an empty height: the width is used, the message
        // shown, the back windows keep their size.
        t.LECalendarWidth->setText(QStringLiteral("300"));
        t.LECalendarHeight->setText(QString());
        t.BtnChangeCalendarSize->click();
        QCOMPARE(p.Messages.takeLast(), QStringLiteral("縦サイズが不正です。"));
        QCOMPARE(p.Form(1)->width(), 300);
        QCOMPARE(p.Main.Calendars->ABackForm[1]->width(), 200);
        t.LECalendarWidth->setText(QStringLiteral("-5"));
        t.BtnChangeCalendarSize->click();
        QCOMPARE(p.Messages.takeLast(), QStringLiteral("横サイズが不正です。"));
    }

    void clearingTheBlinkOptionStopsABlinkingDay()
    {
        TProgram p(TProgram::ScheduleWindows());
        p.Main.Timer1.start(); // running, as in the program
        TScheduleBlink &blink = p.Windows->Windows.Alarms->Blink;
        p.Config->OpenDialog();
        blink.Start(EncodeDate(2026, 12, 16), EncodeDate(2026, 12, 16) + 0.9);
        p.Options().ComboBoxScheduleTenmetuTime->setEditText(QStringLiteral("30"));
        QVERIFY(!blink.IsDoing() && !blink.IsInverted());
        QVERIFY(p.Main.Timer1.isActive());
        blink.Start(EncodeDate(2026, 12, 16), EncodeDate(2026, 12, 16) + 0.9);
        p.Options().CheckBoxScheduleTenmetu->click();
        QVERIFY(!blink.IsDoing());
        QVERIFY(!p.Config->IsTenmetu());
    }

    // Typing an address asks for nothing: no fetch, no "site changed" box
    // for the half-typed text, however many ticks pass. Only the close with
    // the edited address does.
    void forecastFollowsTheAddressOnlyWhenTheDialogCloses()
    {
        qputenv("VELTRA_NO_MODAL", "1");
        const QString prefix = QStringLiteral("http://127.0.0.1:9/forecast/");
        const QString data = Home->Path() + "/Documents/Quenlo/VeltraData";
        QVERIFY(QDir().mkpath(data));
        {
            QFile f(data + "/Config.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[WeatherSite]\r\nForecastPrefix=" + prefix.toUtf8() + "\r\n");
        }
        TProgram p(TProgram::WithForecast());
        const auto &weather = p.Core.WeatherSpeech;
        int fetches = 0;
        p.Config->GetWeather = [&fetches] { ++fetches; };
        p.Config->OpenDialog();
        // A new home reads the weather service; the address belongs to the site.
        p.Options().ComboBoxWeatherSource->setCurrentIndex(1);
        const QString address = prefix + "1/2/3/4/";
        for (int typed = 1; typed <= address.size(); ++typed) {
            p.Options().LEWeatherURL->setText(address.left(typed));
            p.Clock.NowValue += 1.0 / 86400;
            p.Main.Timer1Timer();
            QVERIFY2(!weather->Forecast->Busy() && weather->Forecast->Times().GetTime == 0,
                     qPrintable(address.left(typed)));
        }
        QCOMPARE(fetches, 0);
        QVERIFY(p.Config->close());
        QCOMPARE(fetches, 1);
        QCOMPARE(p.Config->ForecastURL(), address);
    }

    // A message of the dialog (through the program's shared box) belongs to
    // the dialog, so that window managers keep it above it; a month's own
    // message has no owner, as a month lives in the bottom layer.
    void messageBoxesBelongToTheWindowTheyComeFrom()
    {
        const bool noModal = qEnvironmentVariableIsSet("VELTRA_NO_MODAL");
        qunsetenv("VELTRA_NO_MODAL");
        test::TProgram p;
        p.Config->OpenDialog();
        QApplication::setActiveWindow(p.Config);
        bool shown = false;
        QCOMPARE(OwnerOfNextBox([&] { p.Config->Message(QStringLiteral("a message of the dialog")); }, shown),
                 p.Config);
        QVERIFY(shown);
        p.Config->close();
        QApplication::setActiveWindow(p.Form(1));
        QCOMPARE(OwnerOfNextBox([&] { p.Main.ShowMessage(QStringLiteral("a message of a month")); }, shown), nullptr);
        QVERIFY(shown);
        if (noModal)
            qputenv("VELTRA_NO_MODAL", "1");
    }

    // The program's end with the dialog open on an address it would refuse:
    // the end closes every window, and a dialog that refused (its close asks
    // for a valid address first) kept the program running, deaf to SIGTERM.
    void anEndIsNotHeldUpByARefusedWeatherAddress()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.Options().ComboBoxWeatherSource->setCurrentIndex(1);
        p.Options().LEWeatherURL->setText(QStringLiteral("not an address"));
        QVERIFY(!p.Config->close());
        QCOMPARE(p.Messages.size(), 1);
        p.Main.Close();
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        QVERIFY(quit.isAccepted());
        QVERIFY(!p.Config->isVisible());
        // Nobody is left to answer a box.
        QCOMPARE(p.Messages.size(), 1);
    }

private:
    std::unique_ptr<test::TTemporaryHome> Home;
};

} // namespace
} // namespace veltra

QTEST_MAIN(veltra::ConfigDialogTest)
#include "config_dialog_test.moc"
