// The settings dialog driven through its widgets on the offscreen platform,
// in a home folder of its own, with a stand-in for the program: the tabs and
// the close that writes the settings, as far as they need no month window.
// What the dialog does to the month windows is tested with the whole program
// in tests/app/config_dialog_test.cpp.
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "settings_dialog/config_dialog_ui.h"
#include "settings_dialog/config_form.h"
#include "settings_dialog/months_tab.h"
#include "settings_dialog/options_tab.h"
#include "tests/support/fake_machine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace veltra {
namespace {

// The program without month windows: the data folder in the test's home,
// the fake clock's today, and nothing behind the windows' calls.
class TStandInShell final : public IProgramShell {
public:
    // Answers true until StartFinished is called. TProgram ties that call to the form's signal of
    // the same name, so the form sees the start end just as it announces it.
    bool IsStart() const override { return FIsStart; }
    void ShowMessage(const QString &) override {}
    void OpenHelp() override {}
    void OpenVersion() override {}
    bool HasVersion() const override { return false; }
    bool PauseTick() override { return false; }
    void ResumeTick(bool) override {}
    void ReportWriteError(const std::exception &) override {}
    bool OpenInBrowser(const QString &) override { return false; }
    void StartFinished() { FIsStart = false; }

private:
    bool FIsStart = true;
};

// Answers as if no month window existed: Exists is false for whatever number is asked and the
// setters do nothing. FirstShownMonth returns false without touching its two reference arguments,
// so a caller may not read them then.
class TNoMonths final : public IMonthLooks {
public:
    bool Exists(int) const override { return false; }
    TMonthFonts Fonts(int) const override { return {}; }
    TMonthOpacity OpacityOf(int) const override { return {}; }
    void SetOpacity(int, int) override {}
    int Width(int) const override { return 0; }
    int Height(int) const override { return 0; }
    void SetSize(int, int, int) override {}
    void FitSizes(int, bool) override {}
    void ApplyCalendarFont(int) override {}
    void SetUp(bool) override {}
    bool FirstShownMonth(int &, int &) const override { return false; }
    void SavePanelFonts() const override {}
};

// The folder comes from the process environment, so init has to set HOME first. Within one test
// the result is the same on each call, which is how a second TProgram finds the settings that the
// first one wrote.
std::string TestDataFolder()
{
    const std::string folder = DataFolderOf(FindDocumentsFolder(TUserFolders::FromProcess()));
    CreateDataFolder(folder);
    return folder;
}

// One run of the program, from start to exit. The form is handed references to the members
// declared above it, so they are built before it and must outlive it. Copying a TProgram would
// delete the form twice and leave its lambdas pointing at the old object.
struct TProgram {
    TFakeClock Clock;
    TStandInShell Shell;
    TNoMonths NoMonths;
    TSettingsStore Settings{TestDataFolder()};
    TVeltraConfigForm *Config = nullptr;
    // The texts the form would show to the user, oldest first. Tests look at the end of the list,
    // or take the last text off it.
    QStringList Messages;

    TProgram()
    {
        Config = new TVeltraConfigForm(Settings, NoMonths, Shell, Clock);
        // Both hooks are in place before FormCreate runs, so a signal or message raised while the
        // form starts up is caught too.
        QObject::connect(Config, &TVeltraConfigForm::StartFinished, [this] { Shell.StartFinished(); });
        Config->Message = [this](const QString &text) { Messages << text; };
        Config->FormCreate();
    }
    // Deleted in the body, because the members that the form refers to are destroyed only after
    // the body has ended.
    ~TProgram() { delete Config; }
    TMonthsTab &Months() const { return *Config->DialogUi().Months; }
    TOptionsTab &Options() const { return *Config->DialogUi().Options; }
    // Opens the file anew on each call, so a check after a close is not answered by an object that
    // read the file before it.
    TIniFile Ini() const { return TIniFile(Config->ConfigIniFile().toStdString()); }
};

class ConfigDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this before each test function. Each test therefore starts as a new installation in
    // an empty home, and both variables are set before a TProgram looks up its folders.
    void init()
    {
        Home = std::make_unique<QTemporaryDir>();
        QVERIFY(Home->isValid());
        qputenv("HOME", Home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (Home->path() + "/config").toUtf8());
    }
    // Runs after each test function, when the TPrograms local to it are already gone, and removes
    // the folder with all they wrote.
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
        // The help adds 175 pixels below the dialog: 450 becomes 625, and the second click takes
        // them away again.
        p.Config->DialogUi().Button1->click();
        QCOMPARE(p.Config->height(), 625);
        QVERIFY(p.Config->DialogUi().LblHelp->isVisible());
        p.Config->DialogUi().Button1->click();
        QCOMPARE(p.Config->height(), 450);
        // The notation examples are of today, December 2026.
        QCOMPARE(p.Months().ComboBoxMonthMode->itemText(0), QStringLiteral("\"2026年12月\""));
        QCOMPARE(p.Months().ComboBoxMonthMode->currentIndex(), 4);
    }

    void alarmLeadTimesAsTypedAndReadBack()
    {
        // Neither default is 0 and no row expects 0, so the 0 that ReadInteger gives for an absent
        // key cannot pass as a written value.
        struct {
            const char *Alarm, *Blink;
            int AlarmWritten, BlinkWritten;
        } const cases[] = {{"0", "-3", 5, 60}, {"word", "", 5, 60}, {"7", "45", 7, 45}};
        // The rounds share one home, so each starts from what the round before wrote. The first
        // row turns "0" into 5 and "-3" into 60; the last leaves 7 and 45 in the file. The blocks
        // below count on that 7, so the row has to stay last.
        for (const auto &c : cases) {
            TProgram p;
            p.Config->OpenDialog();
            p.Options().ComboBoxAlarmTime->setEditText(QString::fromUtf8(c.Alarm));
            p.Options().ComboBoxScheduleTenmetuTime->setEditText(QString::fromUtf8(c.Blink));
            QVERIFY(p.Config->close());
            QCOMPARE(p.Ini().ReadInteger("Schedule", "AlarmTime", 0), c.AlarmWritten);
            // The close writes this key as "TenMetuTime". It is found here because the lookup
            // ignores case.
            QCOMPARE(p.Ini().ReadInteger("Schedule", "TenmetuTime", 0), c.BlinkWritten);
        }
        {
            TProgram again;
            // 7 is not among the offered lead times, so no item is selected and the number stands
            // only in the edit field.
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
        // With the box off, the field falls back to the default 5, while the file still holds the
        // 7 from before: the lead time of a cleared box is neither shown nor overwritten.
        QCOMPARE(off.Options().ComboBoxAlarmTime->currentText(), QStringLiteral("5"));
        QCOMPARE(off.Ini().ReadInteger("Schedule", "AlarmTime", 0), 7);
    }

    void refusedWeatherAddressKeepsTheDialogOpenButWritesTheRest()
    {
        TProgram p;
        p.Config->OpenDialog();
        // A new installation uses the weather service; the address is the site's.
        p.Options().ComboBoxWeatherSource->setCurrentIndex(1);
        // Setting the text is enough to update the tooltip and to mark the address as changed; the
        // dialog need not be closed for that.
        p.Options().LEWeatherURL->setText(QStringLiteral("https://elsewhere.example/page"));
        QCOMPARE(p.Options().LEWeatherURL->toolTip(), QStringLiteral("https://elsewhere.example/page"));
        QVERIFY(p.Config->WeatherURLChanged);
        // The button's id in the group is the number stored as StartOfWeek, so 3 is expected in
        // the file below.
        p.Months().RadioGroupFirstDayOfWeek->button(3)->click();
        // A refused close returns false and leaves the dialog open, but the other settings are on
        // disk by then. The checks below rely on both.
        QVERIFY(!p.Config->close());
        QVERIFY(p.Config->isVisible());
        QVERIFY(p.Messages.last().startsWith(QStringLiteral("天気予報のURLが不正です。\n")));
        // The dialog opened on tab 0, so the refusal itself has moved it to tab 2.
        QCOMPARE(p.Config->DialogUi().PageControl1->currentIndex(), 2);
        QCOMPARE(p.Ini().ReadInteger("Calendar", "StartOfWeek", -1), 3);
        QVERIFY(!p.Ini().ValueExists("Weather", "URL"));

        int fetched = 0;
        p.Config->GetWeather = [&fetched] { ++fetched; };
        // Built from the form's own prefix, so the test follows the site description instead of
        // repeating it.
        const QString page = QString::fromStdString(p.Config->WeatherSite().ForecastPrefix) + "3/16/4410/13101/";
        p.Options().LEWeatherURL->setText(page);
        QVERIFY(p.Config->close());
        QCOMPARE(QString::fromStdString(p.Ini().ReadString("Weather", "URL", "")), page);
        QCOMPARE(fetched, 1);
        // Closed again later without edits: fetched again.
        p.Config->OpenDialog();
        QVERIFY(p.Config->close());
        QCOMPARE(fetched, 2);
    }

    void weatherServicePlaceIsChosenOfficeThenArea()
    {
        TProgram p;
        QStringList asked;
        // The question is only recorded. The test gives the answers itself through ShowJmaAreas,
        // which lets it choose their order and needs no network.
        p.Config->LookUpJmaAreas = [&asked](const QString &office) { asked << office; };
        int fetched = 0;
        p.Config->GetWeather = [&fetched] { ++fetched; };
        p.Config->OpenDialog();
        TOptionsTab &t = p.Options();
        // A new installation: the service, no place yet, no question asked.
        QCOMPARE(t.ComboBoxWeatherSource->currentIndex(), 0);
        // isHidden tells the box's own state. isVisible would also depend on whether the box's tab
        // is the current one.
        QVERIFY(!t.JmaBox->isHidden() && t.SiteBox->isHidden());
        QCOMPARE(t.LblJmaCredit->text(), QStringLiteral("出典：気象庁"));
        QVERIFY(asked.isEmpty());

        // Stepping over offices asks only for the one chosen last.
        t.ComboBoxJmaOffice->setCurrentIndex(t.ComboBoxJmaOffice->findData(QStringLiteral("120000")));
        t.ComboBoxJmaOffice->setCurrentIndex(t.ComboBoxJmaOffice->findData(QStringLiteral("130000")));
        QCOMPARE(t.ComboBoxJmaOffice->currentText(), QStringLiteral("東京都"));
        // The question comes with a delay, so the check waits for it. A list of exactly one office
        // shows that the first choice, 120000, was passed over.
        QTRY_COMPARE(asked, QStringList{QStringLiteral("130000")});
        // No area can be chosen until the answer for this office has arrived.
        QVERIFY(!t.ComboBoxJmaArea->isEnabled());
        // An answer for an office no longer chosen is dropped.
        p.Config->ShowJmaAreas(QStringLiteral("120000"), {{"120010", "北西部"}});
        QCOMPARE(t.ComboBoxJmaArea->count(), 0);
        // Names from the document are shown as they are, never as markup.
        p.Config->ShowJmaAreas(QStringLiteral("130000"), {{"130010", "東京地方"}, {"130020", "<b>伊豆諸島北部</b>"}});
        QCOMPARE(t.ComboBoxJmaArea->count(), 2);
        // Filling the list selects its first area, and the label follows without a click.
        QCOMPARE(t.LblJmaPlace->text(), QStringLiteral("天気予報: 東京都 東京地方"));
        QCOMPARE(t.LblJmaPlace->textFormat(), Qt::PlainText);
        t.ComboBoxJmaArea->setCurrentIndex(1);
        QCOMPARE(t.LblJmaPlace->text(), QStringLiteral("天気予報: 東京都 <b>伊豆諸島北部</b>"));
        // Nothing reaches the forecast before the dialog closes.
        QCOMPARE(p.Config->JmaPlace().Office, std::string());
        QVERIFY(p.Config->close());
        QCOMPARE(fetched, 1);
        QCOMPARE(p.Config->JmaPlace().Office, "130000");
        QCOMPARE(QString::fromStdString(p.Ini().ReadString("Jma", "Office", "")), QStringLiteral("130000"));
        QCOMPARE(QString::fromStdString(p.Ini().ReadString("Jma", "Area", "")), QStringLiteral("130020"));
        QCOMPARE(QString::fromStdString(p.Ini().ReadString("Weather", "Source", "")), QStringLiteral("Jma"));
        // Closed again unchanged: no new fetch; reopened: the place is shown.
        p.Config->OpenDialog();
        // Opening the dialog with a saved office asks for its areas once more: one question from
        // the choice above and one from this opening.
        QCOMPARE(asked.size(), 2);
        p.Config->ShowJmaAreas(QStringLiteral("130000"), {{"130010", "東京地方"}, {"130020", "伊豆諸島北部"}});
        // The saved code 130020 picks the second area; a freshly filled list would otherwise stand
        // on the first.
        QCOMPARE(p.Options().ComboBoxJmaArea->currentText(), QStringLiteral("伊豆諸島北部"));
        QVERIFY(p.Config->close());
        QCOMPARE(fetched, 1);

        // A new start reads the place back.
        TProgram again;
        QCOMPARE(again.Config->WeatherSource(), TWeatherSource::Jma);
        QCOMPARE(again.Config->JmaPlace().Area, "130020");
    }

    void oldFormWeatherAddressIsRewrittenAtStart()
    {
        // The file has to lie where TestDataFolder will look for it, and before the form is built,
        // because the address is rewritten during FormCreate.
        const QString data = Home->path() + "/Documents/Quenlo/VeltraData";
        QVERIFY(QDir().mkpath(data));
        const TWeatherSite site;
        {
            // The block closes the file, so its text is on disk before the program reads it.
            QFile f(data + "/Config.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("[Weather]\r\nURL=" + site.OldForecastPrefix + "13/4410/13101-extra.html\r\n").c_str());
        }
        TProgram p;
        const std::string want = site.ForecastPrefix + "13/4410/13101/";
        // The old prefix is exchanged and the page's ending cut: "13/4410/13101-extra.html"
        // becomes "13/4410/13101/". The form and the file both hold the new address although the
        // dialog was never opened.
        QCOMPARE(p.Config->WeatherURL, QString::fromStdString(want));
        QCOMPARE(p.Ini().ReadString("Weather", "URL", ""), want);
    }

    void loginEntryFoundByItsProgramEvenUnderAnotherName()
    {
        // Lies under the XDG_CONFIG_HOME that init has set, so the real login entries of the user
        // running the test are not touched.
        const QString folder = Home->path() + "/config/autostart";
        QVERIFY(QDir().mkpath(folder));
        {
            QFile f(folder + "/by-hand.desktop");
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Exec names the running test program itself, which is how the dialog knows the entry
            // as its own in spite of the file name.
            f.write(("[Desktop Entry]\nType=Application\nExec=\"" +
                     QCoreApplication::applicationFilePath().toStdString() + "\"\n")
                        .c_str());
        }
        TProgram p;
        p.Config->OpenDialog();
        auto *box = p.Options().CheckBoxStartUp;
        QVERIFY(box->isChecked());
        box->click();
        // Taking the message off the list keeps a later check from passing on an old text.
        QCOMPARE(p.Messages.takeLast(), QStringLiteral("スタートアップから削除しました。"));
        QVERIFY(!QFile::exists(folder + "/by-hand.desktop"));
        box->click();
        QCOMPARE(p.Messages.takeLast(), QStringLiteral("スタートアップに登録しました。"));
        QVERIFY(QFile::exists(folder + "/ヴェルトラ.desktop"));
        QVERIFY(box->isChecked());

        // Gone behind the program's back: the delete fails.
        QVERIFY(QFile::remove(folder + "/ヴェルトラ.desktop"));
        // The box ends up cleared even though nothing was deleted, so the next click tries to
        // register again.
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
        // Compared byte for byte, so even a rewrite with the same meaning would be noticed.
        QCOMPARE(theirs.readAll(), QByteArray("[Desktop Entry]\nExec=/usr/bin/other\n"));
    }

private:
    std::unique_ptr<QTemporaryDir> Home;
};

} // namespace
} // namespace veltra

// Creates the application object that the widgets need and runs the test slots. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(veltra::ConfigDialogTest)
#include "config_dialog_test.moc"
