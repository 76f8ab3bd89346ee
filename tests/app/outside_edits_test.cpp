// Schedule files changed by another program while the calendar runs: the
// store, the months and the alarms take them in, and the editor's save keeps
// both its own text and what the other program wrote.
#include "app/program_start.h"
#include "platform/atomic_file.h"
#include "schedules/alarm_box.h"
#include "schedules/outside_change.h"
#include "schedules/schedule_form.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "tests/support/test_program.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QtTest>

#include <fstream>

namespace veltra {
namespace {

struct TProgram : test::TProgram {
    TProgram() : test::TProgram(StartOptions()) {}
    TScheduleForm &Editor() { return Windows->Windows.ScheduleForm(); }
    TScheduleAlarms &Alarms() { return *Windows->Windows.Alarms; }
    TScheduleStore &Store() { return *Main.ScheduleStore; }
    std::string Data() const { return Main.DataFolda.toStdString(); }

    static test::TProgramOptions StartOptions()
    {
        test::TProgramOptions options;
        options.ScheduleWindows = true;
        return options;
    }
};

// Another program saving a day the way the terminal tool does: its own
// store over the files as they are now.
void SaveFromOutside(const std::string &data, TDateTime d, const std::string &text)
{
    TScheduleStore other(data);
    other.Load(TIniFile(ConfigIniPath(data)));
    other.SaveDayEntry(d, text, 0, -1);
}

QList<QMessageBox *> OpenBoxes()
{
    QList<QMessageBox *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            out << b;
    return out;
}

const TDateTime kToday = EncodeDate(2026, 12, 16);

} // namespace

class OutsideEditsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Home = std::make_unique<test::TTemporaryHome>();
        QVERIFY(Home->IsValid());
    }
    void cleanup()
    {
        for (QMessageBox *b : OpenBoxes())
            b->close();
        Home.reset();
    }

    // Within two seconds, without any tick: the day's text, the alarm lists
    // and a brand-new month record the other program numbered.
    void filesChangedOutsideShowWithinTwoSeconds()
    {
        TProgram p;
        p.Store().SaveDayEntry(kToday, "朝会", 0, -1);
        QVERIFY(!p.Windows->Watch.CatchUp()); // its own save changes nothing

        SaveFromOutside(p.Data(), kToday, "朝会\r\n会議 [10:00]");
        SaveFromOutside(p.Data(), EncodeDate(2027, 1, 5), "新年会");
        QTRY_VERIFY_WITH_TIMEOUT(p.Store().OneDaySchedule(kToday).size() == 2, 2000);
        QCOMPARE(p.Store().OneDaySchedule(kToday).back(), std::string("会議 [10:00]"));
        QCOMPARE(p.Alarms().TodayScheduleSL, (TLineList{"朝会", "会議 [10:00]"}));
        QTRY_COMPARE_WITH_TIMEOUT(p.Store().OneDaySchedule(EncodeDate(2027, 1, 5)), TLineList{"新年会"}, 2000);
        QCOMPARE(p.Main.DayCell(kToday).Text.empty(), false);

        // A text editor writing the file in place, not through a new file.
        {
            std::ofstream out(p.Store().DayTextPath(kToday), std::ios::binary | std::ios::trunc);
            out << "edited\r\n";
        }
        QTRY_COMPARE_WITH_TIMEOUT(p.Store().OneDaySchedule(kToday), TLineList{"edited"}, 2000);

        // The program's next save numbers its own new month after the other's.
        p.Store().SaveDayEntry(EncodeDate(2027, 2, 1), "節分準備", 0, -1);
        TScheduleStore fresh(p.Data());
        fresh.Load(TIniFile(ConfigIniPath(p.Data())));
        QCOMPARE(fresh.OneDaySchedule(EncodeDate(2027, 1, 5)), TLineList{"新年会"});
        QCOMPARE(fresh.OneDaySchedule(EncodeDate(2027, 2, 1)), TLineList{"節分準備"});
    }

    // The editor opened on a day that another program then changes: saving
    // keeps the editor's lines and the other program's, marked, and says so.
    void editorSaveKeepsBothTexts()
    {
        TProgram p;
        p.Store().SaveDayEntry(kToday, "会議 [10:00]", 0, -1);
        p.Windows->Windows.OpenScheduleEditor(1, kToday, false);
        QVERIFY(p.Editor().isVisible());

        // No event is handled from here to the save: the watch has not
        // looked yet, and the save must hold by itself.
        SaveFromOutside(p.Data(), kToday, "会議 [10:00]\r\n外から <b>&</b>");
        p.Editor().MemoSchedule->setPlainText(QStringLiteral("会議 [10:00]\n自分の行"));
        QVERIFY(p.Editor().BtnSaveScheduleClick());

        const std::string kept =
            "会議 [10:00]\r\n自分の行\r\n" + std::string(kOutsideChangeMark) + "\r\n外から <b>&</b>";
        QCOMPARE(p.Store().DiskText(kToday, false), kept + "\r\n");
        QCOMPARE(p.Editor().MemoSchedule->toPlainText(), QString::fromStdString(kept + "\n").replace("\r\n", "\n"));
        QVERIFY(p.Editor().IsScheduleSaved);
        QCOMPARE(OpenBoxes().size(), 1);
        QMessageBox *box = OpenBoxes().front();
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY(box->text().contains(QStringLiteral("両方の内容を残して保存しました")));
        box->close();

        // Saved once more with nothing new outside: no second mark, no box.
        QVERIFY(p.Editor().BtnSaveScheduleClick());
        QCOMPARE(p.Store().DiskText(kToday, false), kept + "\r\n");
        QVERIFY(OpenBoxes().isEmpty());

        // The every-year entry goes the same way.
        p.Editor().close();
        p.Store().SaveYearlyEntry(12, 16, "記念日", 0, -1);
        p.Windows->Windows.OpenScheduleEditor(1, kToday, true);
        TTextEncoding cp932 = TTextEncoding::Cp932;
        WriteFileAtomically(p.Store().YearlyTextPath(12, 16), EncodeText("記念日\r\nprinted\r\n", cp932));
        p.Editor().MemoSchedule->setPlainText(QStringLiteral("記念日\nflowers"));
        QVERIFY(p.Editor().BtnSaveScheduleClick());
        QCOMPARE(p.Store().DiskText(kToday, true),
                 "記念日\r\nflowers\r\n" + std::string(kOutsideChangeMark) + "\r\nprinted\r\n");
        p.Editor().close();
    }

private:
    std::unique_ptr<test::TTemporaryHome> Home;
};

} // namespace veltra

QTEST_MAIN(veltra::OutsideEditsTest)
#include "outside_edits_test.moc"
