// The settings dialog driven through its widgets on the offscreen platform,
// in a home folder of its own: each tab, the close that writes the settings,
// and what the next start reads back.
#include "app/main_form.h"
#include "settings_dialog/appearance_tab.h"
#include "settings_dialog/color_box.h"
#include "settings_dialog/config_dialog_ui.h"
#include "settings_dialog/config_form.h"
#include "settings/font_file.h"
#include "settings/ini_file.h"
#include "settings_dialog/months_tab.h"
#include "settings_dialog/options_tab.h"
#include "tests/support/fake_machine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace veltra {
namespace {

struct TProgram {
    TFakeClock Clock;
    TFakeKeys Keys;
    TNoStack Stack;
    TVeltraMainForm Main{Clock, Keys, Stack};
    TVeltraConfigForm *Config = nullptr;
    QStringList Messages;

    TProgram()
    {
        Main.FormCreate();
        Config = new TVeltraConfigForm(Main.SettingsHost());
        Main.ConfigForm = Config;
        Config->Message = [this](const QString &text) { Messages << text; };
        Config->FormCreate();
    }
    ~TProgram()
    {
        Main.ConfigForm = nullptr;
        delete Config;
    }
    TMonthsTab &Months() const { return *Config->DialogUi().Months; }
    TAppearanceTab &Looks() const { return *Config->DialogUi().Appearance; }
    TOptionsTab &Options() const { return *Config->DialogUi().Options; }
    TplCalendarForm *Form(int n) const { return Main.Calendars->CalForm[n]; }
    TIniFile Ini() const { return TIniFile(Config->ConfigIniFile().toStdString()); }
    void SetCount(int count)
    {
        Months().LECalendarMonths->setText(QString::number(count));
        Months().BtnOK->click();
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

class ConfigDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Home = std::make_unique<QTemporaryDir>();
        QVERIFY(Home->isValid());
        qputenv("HOME", Home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (Home->path() + "/config").toUtf8());
    }
    void cleanup() { Home.reset(); }

    void openingShowsTheFirstTabWithTheHelpHidden()
    {
        TProgram p;
        p.Config->OpenDialog();
        QVERIFY(p.Config->isVisible());
        QCOMPARE(p.Config->windowTitle(), QStringLiteral("ヴェルトラの設定"));
        QCOMPARE(p.Config->DialogUi().PageControl1->tabPosition(), QTabWidget::East);
        QCOMPARE(p.Config->DialogUi().PageControl1->currentIndex(), 0);
        QCOMPARE(p.Config->height(), 450);
        p.Config->DialogUi().Button1->click();
        QCOMPARE(p.Config->height(), 625);
        QVERIFY(p.Config->DialogUi().LblHelp->isVisible());
        p.Config->DialogUi().Button1->click();
        QCOMPARE(p.Config->height(), 450);
        // The notation examples are of today, December 2026.
        QCOMPARE(p.Months().ComboBoxMonthMode->itemText(0), QStringLiteral("\"2026年12月\""));
        QCOMPARE(p.Months().ComboBoxMonthMode->currentIndex(), 4);
    }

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
            QVERIFY(p.Config->Week.HolidayPartOf[1] && p.Config->Week.HolidayNumberOf[1]);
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
            QCOMPARE(p.Config->CalendarCount, 1);
            QVERIFY(p.Main.Timer1.isActive());
        }
        // Small months, so that four fit beside each other on the screen.
        p.Form(1)->resize(200, 200);
        p.Main.Calendars->ABackForm[1]->resize(200, 200);
        p.SetCount(4);
        QCOMPARE(p.Config->CalendarCount, 4);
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
        QCOMPARE(p.Config->RadioGroupShowMonth, 0);
        QCOMPARE(p.Months().LECalendarMonths->text(), QStringLiteral("1"));
        QCOMPARE(p.Config->CalendarCount, 1);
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

    void backgroundForAllOrOneMonth()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.SetCount(3);
        auto &t = p.Looks();
        QVERIFY(!t.ColorBoxCalendarBackColor->isEnabled());
        Pick(t.ComboBoxCalendarBackColorTekiyo, 0);
        QVERIFY(t.ColorBoxCalendarBackColor->isEnabled());
        PickColor(t.ColorBoxCalendarBackColor, 0x336699);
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
        QCOMPARE(p.Config->CalendarPanelColor, 0x336699);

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
        QVERIFY(!p.Config->CheckBoxSameSize && !p.Main.MenuSameSize->isChecked());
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
        QVERIFY(p.Config->CheckBoxSameSize && t.CheckBoxSameSize->isChecked());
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

    void alarmLeadTimesAsTypedAndReadBack()
    {
        struct {
            const char *Alarm, *Blink;
            int AlarmWritten, BlinkWritten;
        } const cases[] = {{"0", "-3", 5, 60}, {"word", "", 5, 60}, {"7", "45", 7, 45}};
        for (const auto &c : cases) {
            TProgram p;
            p.Config->OpenDialog();
            p.Options().ComboBoxAlarmTime->setEditText(QString::fromUtf8(c.Alarm));
            p.Options().ComboBoxScheduleTenmetuTime->setEditText(QString::fromUtf8(c.Blink));
            QVERIFY(p.Config->close());
            QCOMPARE(p.Ini().ReadInteger("Schedule", "AlarmTime", 0), c.AlarmWritten);
            QCOMPARE(p.Ini().ReadInteger("Schedule", "TenmetuTime", 0), c.BlinkWritten);
        }
        {
            TProgram again;
            QCOMPARE(again.Options().ComboBoxAlarmTime->currentIndex(), -1);
            QCOMPARE(again.Options().ComboBoxAlarmTime->currentText(), QStringLiteral("7"));
        }
        {
            TProgram p;
            p.Config->OpenDialog();
            p.Options().CheckBoxAlarm->click(); // off
            QVERIFY(p.Config->close());
        }
        TProgram off;
        QVERIFY(!off.Options().CheckBoxAlarm->isChecked());
        QCOMPARE(off.Options().ComboBoxAlarmTime->currentText(), QStringLiteral("5"));
        QCOMPARE(off.Ini().ReadInteger("Schedule", "AlarmTime", 0), 7);
    }

    void clearingTheBlinkOptionStopsABlinkingDay()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.Main.IsScheduleTenmetuDoing = true;
        p.Main.IsTenmetuColor = true;
        p.Main.TenmetuDay = EncodeDate(2026, 12, 16);
        p.Options().ComboBoxScheduleTenmetuTime->setEditText(QStringLiteral("30"));
        QVERIFY(!p.Main.IsScheduleTenmetuDoing && !p.Main.IsTenmetuColor);
        QVERIFY(p.Main.Timer1.isActive());
        p.Main.IsScheduleTenmetuDoing = true;
        p.Options().CheckBoxScheduleTenmetu->click();
        QVERIFY(!p.Main.IsScheduleTenmetuDoing);
        QVERIFY(!p.Config->CheckBoxScheduleTenmetu);
    }

    void refusedWeatherAddressKeepsTheDialogOpenButWritesTheRest()
    {
        TProgram p;
        p.Config->OpenDialog();
        p.Options().LEWeatherURL->setText(QStringLiteral("https://elsewhere.example/page"));
        QCOMPARE(p.Options().LEWeatherURL->toolTip(), QStringLiteral("https://elsewhere.example/page"));
        QVERIFY(p.Config->WeatherURLChanged);
        p.Months().RadioGroupFirstDayOfWeek->button(3)->click();
        QVERIFY(!p.Config->close());
        QVERIFY(p.Config->isVisible());
        QVERIFY(p.Messages.last().startsWith(QStringLiteral("天気予報のURLが不正です。\n")));
        QCOMPARE(p.Config->DialogUi().PageControl1->currentIndex(), 2);
        QCOMPARE(p.Ini().ReadInteger("Calendar", "StartOfWeek", -1), 3);
        QVERIFY(!p.Ini().ValueExists("Weather", "URL"));

        int fetched = 0;
        p.Config->GetWeather = [&fetched] { ++fetched; };
        const QString page = QString::fromStdString(p.Config->WeatherSite.ForecastPrefix) + "3/16/4410/13101/";
        p.Options().LEWeatherURL->setText(page);
        QVERIFY(p.Config->close());
        QCOMPARE(QString::fromStdString(p.Ini().ReadString("Weather", "URL", "")), page);
        QCOMPARE(fetched, 1);
        // Closed again later without edits: fetched again.
        p.Config->OpenDialog();
        QVERIFY(p.Config->close());
        QCOMPARE(fetched, 2);
    }

    void oldFormWeatherAddressIsRewrittenAtStart()
    {
        const QString data = Home->path() + "/Documents/Quenlo/VeltraData";
        QVERIFY(QDir().mkpath(data));
        const TWeatherSite site;
        {
            QFile f(data + "/Config.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("[Weather]\r\nURL=" + site.OldForecastPrefix + "13/4410/13101-extra.html\r\n").c_str());
        }
        TProgram p;
        const std::string want = site.ForecastPrefix + "13/4410/13101/";
        QCOMPARE(p.Config->LEWeatherURL, QString::fromStdString(want));
        QCOMPARE(p.Ini().ReadString("Weather", "URL", ""), want);
    }

    void loginEntryFoundByItsProgramEvenUnderAnotherName()
    {
        const QString folder = Home->path() + "/config/autostart";
        QVERIFY(QDir().mkpath(folder));
        {
            QFile f(folder + "/by-hand.desktop");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("[Desktop Entry]\nType=Application\nExec=\"" +
                     QCoreApplication::applicationFilePath().toStdString() + "\"\n")
                        .c_str());
        }
        TProgram p;
        p.Config->OpenDialog();
        auto *box = p.Options().CheckBoxStartUp;
        QVERIFY(box->isChecked());
        box->click();
        QCOMPARE(p.Messages.takeLast(), QStringLiteral("スタートアップから削除しました。"));
        QVERIFY(!QFile::exists(folder + "/by-hand.desktop"));
        box->click();
        QCOMPARE(p.Messages.takeLast(), QStringLiteral("スタートアップに登録しました。"));
        QVERIFY(QFile::exists(folder + "/ヴェルトラ.desktop"));
        QVERIFY(box->isChecked());

        // Gone behind the program's back: the delete fails.
        QVERIFY(QFile::remove(folder + "/ヴェルトラ.desktop"));
        box->click();
        QCOMPARE(p.Messages.takeLast(), QStringLiteral("スタートアップから削除できませんでした。"));

        // Someone else's entry under the same name: refused, box cleared,
        // their entry untouched.
        {
            QFile f(folder + "/ヴェルトラ.desktop");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Desktop Entry]\nExec=/usr/bin/other\n");
        }
        box->click();
        QCOMPARE(p.Messages.takeLast(), QStringLiteral("スタートアップに登録できませんでした。"));
        QVERIFY(!box->isChecked());
        QFile theirs(folder + "/ヴェルトラ.desktop");
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray("[Desktop Entry]\nExec=/usr/bin/other\n"));
    }

private:
    std::unique_ptr<QTemporaryDir> Home;
};

} // namespace
} // namespace veltra

QTEST_MAIN(veltra::ConfigDialogTest)
#include "config_dialog_test.moc"
