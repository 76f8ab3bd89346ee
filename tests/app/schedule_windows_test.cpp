// The schedule windows in a running program on the offscreen platform, in a
// home folder of their own: the editor opened from a click and saved, the
// alarm message and the blink from the tick, the day popup, the search.
// Their timers' work runs by hand and the tick reads the fake clock: no test
// waits on real time.
#include "about/version_form.h"
#include "app/program_start.h"
#include "schedules/alarm_box.h"
#include "schedules/day_events.h"
#include "schedules/day_popup_form.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_form.h"
#include "schedules/schedule_store.h"
#include "schedules/search_form.h"
#include "platform/atomic_file.h"
#include "settings/ini_file.h"
#include "settings_dialog/config_dialog_ui.h"
#include "settings_dialog/options_tab.h"
#include "tests/support/test_program.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTableWidget>
#include <QtTest>

namespace veltra {
namespace {

// With the schedule windows; the tests tick by hand.
struct TProgram : test::TProgram {
    // The options come from a static function because the base class takes them before any member
    // of this struct exists; calling an ordinary member at this point would use an object not yet
    // built.
    TProgram() : test::TProgram(StartOptions()) {}
    TScheduleForm &Editor() { return Windows->Windows.ScheduleForm(); }
    TScheduleAlarms &Alarms() { return *Windows->Windows.Alarms; }
    // Calendar form 1 is also the one the tests pass to OnCalendarClickEvent, so a point from
    // CellCentre and the form that receives it must stay the same pair. Changing one without the
    // other would click a different cell.
    TplCalendarFormCalendar *Grid() const { return Main.Calendars->CalForm[1]->Calendar; }
    // December 2026 starts on a Tuesday: row 2, column 3 is the 9th.
    QPoint CellCentre(int column, int row) const
    {
        // Half a cell is added so that the point falls inside the cell and not on its edge.
        // Columns and rows count from zero and row 0 holds the weekday names: with cells 20 wide,
        // column 3 gives 3 * 20 + 10 = 70. The result is in the grid's own coordinates, so tests
        // that need a screen position pass it through mapToGlobal.
        return QPoint(column * Grid()->ColWidth() + Grid()->ColWidth() / 2,
                      row * Grid()->RowHeight() + Grid()->RowHeight() / 2);
    }
    TScheduleStore &Store() { return *Main.ScheduleStore; }

    static test::TProgramOptions StartOptions()
    {
        test::TProgramOptions options;
        options.ScheduleWindows = true;
        return options;
    }
};

// A message box with a parent is still a window of its own, so it is found among the top-level
// widgets too. Boxes that were closed but still exist are skipped through isVisible; without that,
// the counts the tests compare would include old messages.
QList<QMessageBox *> OpenBoxes()
{
    QList<QMessageBox *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            out << b;
    return out;
}

// The loop walks a list made before the first close, so closing a box does not change what is
// being walked. Events posted by the closing are then run, so the next check starts from a settled
// state.
void CloseBoxes()
{
    for (QMessageBox *b : OpenBoxes())
        b->close();
    QCoreApplication::processEvents();
}

// A phone's event every Thursday at 10:00 from 10 December 2026, with
// `more` lines of its own.
TStoredEvent WeeklyPhoneEvent(const std::string &more = {})
{
    TStoredEvent weekly;
    // The key is "ics:" followed by the UID. A test that wants a second event from this one has to
    // change the key here and the UID inside the text, or the two would be taken for the same
    // event.
    weekly.Key = "ics:weekly@phone";
    weekly.Uid = "weekly@phone";
    // Start and end are in UTC: 01:00Z to 02:00Z is 10:00 to 11:00 in a zone nine hours ahead,
    // which the expected texts rely on. The rule has no COUNT or UNTIL, so the series has no end.
    // `more` is put before END:VEVENT and therefore has to consist of whole lines ending in CR LF.
    weekly.Ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\n"
                 "UID:weekly@phone\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261210T010000Z\r\n"
                 "DTEND:20261210T020000Z\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:定例会\r\n" +
                 more + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    return weekly;
}

} // namespace

// Qt Test runs the private slots as tests and calls init and cleanup around each one. The tests
// share nothing but the Home member, which is replaced between them, so their order does not
// matter.
class ScheduleWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // The folder has to exist before a test builds its TProgram, which reads and writes its files
    // there. If this check fails, Qt Test does not run the test that would have followed.
    void init()
    {
        Home = std::make_unique<test::TTemporaryHome>();
        QVERIFY(Home->IsValid());
    }
    // This runs after a failed test as well, where a failing QVERIFY has returned early and
    // skipped the test's own tidying. Boxes still open and a write fault still set would otherwise
    // disturb the next test. The home goes last, once the test's program is gone.
    void cleanup()
    {
        CloseBoxes();
        SetWriteFaultHookForTesting(nullptr);
        Home.reset();
    }

    // A phone's weekly event, kept as the event it is: every Thursday's cell
    // shows it after the day's own lines, and tomorrow's alarm list has it.
    void otherProgramsEventsShowOnEveryDayTheyRecur()
    {
        TProgram p;
        TDayEvents &events = *p.Core.Events;
        const TStoredEvent weekly = WeeklyPhoneEvent("LOCATION:会議室\r\n");
        // The 24th is a Thursday too, so this day has both a line of its own and the phone's
        // event. Its cell then shows the own line and 他 for the rest: 大掃除 他.
        p.Store().SaveDayEntry(EncodeDate(2026, 12, 24), "大掃除\r\n", 0, -1);
        events.Store().Put(weekly);
        // Put alters the store and Changed announces it; the days catch up through the event loop.
        // That is why the first check after each Changed polls, while those after it can compare
        // at once.
        events.Changed();
        // 01:00 UTC is 10:00 here.
        QTRY_COMPARE(p.Main.DayCell(EncodeDate(2026, 12, 10)).Text, std::string("[10:00] 定例会"));
        // These lie one and three weeks after the first occurrence. The 24th is left to its own
        // check because of its extra line, and the 16th, a Wednesday, has to stay empty.
        for (const int day : {17, 31})
            QCOMPARE(p.Main.DayCell(EncodeDate(2026, 12, day)).Text, std::string("[10:00] 定例会"));
        QCOMPARE(p.Main.DayCell(EncodeDate(2026, 12, 24)).Text, std::string("大掃除 他"));
        QCOMPARE(p.Main.DayCell(EncodeDate(2026, 12, 16)).Text, std::string());
        // The program's clock stands on 16 December, so tomorrow is the 17th, a Thursday with an
        // occurrence.
        QCOMPARE(p.Alarms().TomorrowScheduleSL, TLineList{"[10:00] 定例会"});
        // The search finds it once, on its next occurrence, by its place too.
        TSearchScheduleForm &search = p.Windows->Windows.SearchScheduleForm();
        search.LESearchText->setText(QStringLiteral("会議室"));
        // The series has no end, so listing its occurrences would never finish; one row stands for
        // it. The row carries the 17th, the first occurrence from today on, and not the 10th,
        // where the series starts. The word searched for is in LOCATION alone, so the title cannot
        // have matched.
        search.BtnSearchClick();
        QCOMPARE(search.StringGridSearchResult->rowCount(), 1);
        QCOMPARE(search.StringGridSearchResult->item(0, 0)->text(), QStringLiteral("2026/12/17"));
        // An event every hour is one line of its day, not twenty-four.
        TStoredEvent hourly = weekly;
        hourly.Key = "ics:hourly@phone";
        // The lengths given to replace are those of the texts searched for: 11 for FREQ=WEEKLY and
        // 10 for UID:weekly. If WeeklyPhoneEvent stopped containing either, find would return npos
        // and replace would throw.
        hourly.Ics.replace(hourly.Ics.find("FREQ=WEEKLY"), 11, "FREQ=HOURLY");
        hourly.Ics.replace(hourly.Ics.find("UID:weekly"), 10, "UID:hourly");
        events.Store().Put(hourly);
        events.Changed();
        // Two entries: the weekly event and one for the hourly series, which by the 17th has been
        // running for a week.
        QTRY_COMPARE(events.On(EncodeDate(2026, 12, 17)).size(), std::size_t(2));
        events.Store().Remove(hourly.Key);
        events.Changed();
        // Waiting for the count to fall back to one makes sure that the hourly event has left
        // before the weekly one is removed, so the empty cell checked at the end is due to the
        // second removal.
        QTRY_COMPARE(events.On(EncodeDate(2026, 12, 17)).size(), std::size_t(1));
        // Gone from the store, gone from the days.
        events.Store().Remove(weekly.Key);
        events.Changed();
        QTRY_COMPARE(p.Main.DayCell(EncodeDate(2026, 12, 10)).Text, std::string());
        // No polling is needed: the alarm list is expected to be up to date by the time the cell
        // has emptied.
        QVERIFY(p.Alarms().TomorrowScheduleSL.empty());
    }

    // An event another program wrote into the events' folder (veltra-cal's
    // import) shows in its cell without a restart.
    void eventsWrittenByAnotherProgramShowWithinMoments()
    {
        TProgram p;
        // A second store on the same folder plays the other program. The running program's own
        // store is not touched and Changed is not called, so the new event can reach the cell only
        // if the program notices the file itself. The wait is therefore longer than the usual one
        // of QTRY_COMPARE.
        TEventStore other(p.Main.DataFolda.toStdString());
        other.Load();
        TStoredEvent day;
        day.Key = "ics:outing@khal";
        day.Uid = "outing@khal";
        day.Ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//khal//EN\r\nBEGIN:VEVENT\r\nUID:outing@khal\r\n"
                  "DTSTAMP:20261201T000000Z\r\nDTSTART;VALUE=DATE:20261222\r\nSUMMARY:遠足\r\nEND:VEVENT\r\n"
                  "END:VCALENDAR\r\n";
        other.Put(day);
        // DTSTART is a plain date here, so the cell shows the title without a time in brackets.
        QTRY_COMPARE_WITH_TIMEOUT(p.Main.DayCell(EncodeDate(2026, 12, 22)).Text, std::string("遠足"), 10000);
    }

    // The editor lists the day's events; one occurrence deleted leaves the
    // series, a new title for all of them shows on every one.
    void theEditorDeletesAnOccurrenceAndRenamesTheSeries()
    {
        TProgram p;
        TDayEvents &events = *p.Core.Events;
        const TStoredEvent weekly = WeeklyPhoneEvent();
        events.Store().Put(weekly);
        events.Changed();
        QTRY_COMPARE(p.Main.DayCell(EncodeDate(2026, 12, 17)).Text, std::string("[10:00] 定例会"));

        p.Editor().Open(1, EncodeDate(2026, 12, 17), false);
        QVERIFY(p.Editor().ListEvents->isVisible());
        QCOMPARE(p.Editor().ListEvents->count(), 1);
        // The list gives start and end, where the cell gives the start alone.
        QCOMPARE(p.Editor().ListEvents->item(0)->text(), QStringLiteral("10:00-11:00 定例会"));
        // Stands in for the question box, which would wait for a person. The answer true takes
        // away the chosen occurrence and leaves the series: the 17th empties while the 31st keeps
        // its event.
        p.Editor().AskEventDelete = [](const TEventOccurrence &o) {
            return o.Recurring ? std::optional<bool>(true) : std::nullopt;
        };
        p.Editor().BtnDeleteEvent->click();
        QTRY_COMPARE(p.Main.DayCell(EncodeDate(2026, 12, 17)).Text, std::string());
        QCOMPARE(p.Main.DayCell(EncodeDate(2026, 12, 31)).Text, std::string("[10:00] 定例会"));
        // The deleted occurrence was the day's single event, and the list hides itself when
        // nothing is left to show. It follows the store through the event loop, hence the polling.
        QTRY_VERIFY(!p.Editor().ListEvents->isVisible());
        p.Editor().close();

        p.Editor().Open(1, EncodeDate(2026, 12, 24), false);
        QCOMPARE(p.Editor().ListEvents->count(), 1);
        // The edit carries the occurrence it was asked about and a new title; its other fields
        // keep their defaults. With those the new title goes to the whole series, so the 31st
        // changes although the editor was opened on the 24th.
        p.Editor().AskEventEdit = [](const TEventOccurrence &o) {
            TEventEdit edit;
            edit.Occurrence = o;
            edit.Summary = "定例会 (会議室B)";
            return std::optional<TEventEdit>(edit);
        };
        p.Editor().BtnEditEvent->click();
        QTRY_COMPARE(p.Main.DayCell(EncodeDate(2026, 12, 31)).Text, std::string("[10:00] 定例会 (会議室B)"));
        // Renaming the series must not bring back the occurrence deleted before: the exception for
        // the 17th has to survive the rewriting of the event.
        QCOMPARE(p.Main.DayCell(EncodeDate(2026, 12, 17)).Text, std::string());
        p.Editor().close();
    }

    void clickOpensTheEditorAndSaveWritesTheDay()
    {
        TProgram p;
        // Row 0 is inside the grid but holds no day, so a click there must be ignored and not
        // turned into a date.
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 0)); // weekday row
        QVERIFY(!p.Editor().isVisible());

        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        QVERIFY(p.Editor().isVisible());
        QCOMPARE(p.Editor().windowTitle(), QStringLiteral("2026/12/09の予定"));
        QCOMPARE(p.Main.TempScheduleDate, EncodeDate(2026, 12, 9));
        QVERIFY(p.Editor().CheckBoxIsHoliday->isEnabled());

        // Setting the text counts as typing: it clears IsScheduleSaved, which the save then sets
        // again. The close question depends on this flag.
        p.Editor().MemoSchedule->setPlainText(QStringLiteral("会議 [10:00]\n資料"));
        QVERIFY(!p.Editor().IsScheduleSaved);
        p.Editor().BtnSaveSchedule->click();
        QVERIFY(p.Editor().IsScheduleSaved);
        const QString file = p.Main.DataFolda + "/Schedule/2026_12_09.txt";
        QVERIFY(QFileInfo::exists(file));
        // The settings file is opened after the save, so these values come from the disk. It keeps
        // the list of days that have an entry, here one, beside the text file that holds the
        // lines.
        TIniFile ini(p.Config->ConfigIniFile().toStdString());
        QCOMPARE(ini.ReadInteger("Schedule", "Count", 0), 1);
        QCOMPARE(QString::fromStdString(ini.ReadString("Schedule0", "Date0", "")), QStringLiteral("2026/12/09"));

        // A second click while the editor is open opens nothing else.
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(4, 2));
        // The click was on column 4, the 10th. Had it been accepted, the date would have moved
        // while the editor still showed the 9th, and a save could have gone to the wrong day.
        QCOMPARE(p.Main.TempScheduleDate, EncodeDate(2026, 12, 9));
        p.Editor().close();
        QVERIFY(!p.Editor().isVisible());

        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        // The text went in without a final line break and returns with one, because saving ends
        // the last line as it ends the others.
        QCOMPARE(p.Editor().MemoSchedule->toPlainText(), QStringLiteral("会議 [10:00]\n資料\n"));
        p.Editor().close();
    }

    void keysSaveAndCloseTheEditor()
    {
        TProgram p;
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        TScheduleForm &e = p.Editor();
        e.activateWindow();
        // Key events reach the memo through the window's focus, so the window has to be active
        // first. This is repeated after the editor is opened again further down.
        QVERIFY(QTest::qWaitForWindowActive(&e));
        const QString file = p.Main.DataFolda + "/Schedule/2026_12_09.txt";
        e.MemoSchedule->setFocus();
        QTest::keyClicks(e.MemoSchedule, QStringLiteral("abc"));
        QTest::keyClick(e.MemoSchedule, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(e.IsScheduleSaved);
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(e.isVisible());
        // Saving does not reload the memo: there is no final line break yet, and the cursor stays
        // where the person was typing.
        QCOMPARE(e.MemoSchedule->toPlainText(), QStringLiteral("abc"));

        // Escape asks as the close box does, and the answer is kept.
        int asked = 0;
        // Counts the questions and answers yes to each, since the raised count is above zero. The
        // counter tells a close that asked from one that did not.
        e.AskSaveOnClose = [&] { return ++asked > 0; };
        QTest::keyClick(e.MemoSchedule, Qt::Key_Escape);
        QCOMPARE(asked, 0); // nothing unsaved: no question
        QVERIFY(!e.isVisible());
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        e.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        e.MemoSchedule->setFocus();
        // The reopened memo holds "abc" and a line break, with the cursor at its start. Without
        // the move the letter would go in front of "abc"; with it, the letter lands on the second
        // line. The file is therefore checked for its beginning and for the letter, not for
        // "abcd".
        e.MemoSchedule->moveCursor(QTextCursor::End);
        QTest::keyClicks(e.MemoSchedule, QStringLiteral("d"));
        QTest::keyClick(e.MemoSchedule, Qt::Key_Escape);
        QCOMPARE(asked, 1);
        QVERIFY(!e.isVisible());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY2(bytes.startsWith("abc") && bytes.contains('d'), bytes.constData());
    }

    // Characters code page 932 lacks, a very long line, a thousand lines,
    // brackets without a time: all of it comes back as typed.
    void unusualTextComesBackWhole()
    {
        TProgram p;
        QString text = QStringLiteral("🎂 誕生日 [ ] [25:99] [\n") + QString(5000, QLatin1Char('x')) + "\n";
        for (int i = 0; i < 1000; ++i)
            text += QStringLiteral("行 %1\n").arg(i);
        // Removes the last line break so that the text ends in the middle of a line. The one that
        // saving adds can then be told from those that were typed.
        text.chop(1);
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        p.Editor().MemoSchedule->setPlainText(text);
        QVERIFY(p.Editor().BtnSaveScheduleClick());
        p.Editor().close();

        // A fresh store that loads from the disk shows what was really written; the running
        // program's store could answer from memory.
        TScheduleStore reloaded(p.Main.DataFolda.toStdString());
        reloaded.Load(TIniFile(p.Config->ConfigIniFile().toStdString()));
        const auto entry = reloaded.FindDayEntry(EncodeDate(2026, 12, 9));
        QVERIFY(entry);
        // Record holds several days side by side and K is this day's place in its arrays.
        // LinesToText ends its lines with CR LF while the memo uses a bare line feed, so the
        // expected text is converted and given the final break. The conversion works on a copy
        // because replace changes its string and the original is compared again below.
        QCOMPARE(QString::fromStdString(LinesToText(entry->Record->SL[entry->K])),
                 QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) + "\r\n");
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        QCOMPARE(p.Editor().MemoSchedule->toPlainText(), text + "\n");
        p.Editor().close();
    }

    void shiftOpensTheYearlyEntry()
    {
        TProgram p;
        p.Keys.Shift = true;
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        QCOMPARE(p.Editor().windowTitle(), QStringLiteral("毎年12/9の予定"));
        // The holiday box belongs to a dated day. It is enabled for the 9th of December 2026 and
        // disabled for the entry that returns each year.
        QVERIFY(!p.Editor().CheckBoxIsHoliday->isEnabled());
        p.Editor().MemoSchedule->setPlainText(QStringLiteral("記念日"));
        QVERIFY(p.Editor().BtnSaveScheduleClick());
        // Yearly entries have a folder of their own and a name without a year or padding:
        // 12_9.txt, against 2026_12_09.txt for the dated day.
        QVERIFY(QFileInfo::exists(p.Main.DataFolda + "/AllwaysSchedule/12_9.txt"));
        QVERIFY(p.Store().FindYearlyEntry(12, 9));
        p.Editor().close();
    }

    // The end of the program (SIGTERM, the session's end) does not wait on
    // the editor's question; what was typed comes back as a draft, offered
    // once, when that day is opened next.
    void theEndKeepsUnsavedTextAsADraftForTheNextOpening()
    {
        // Two programs run one after the other in the same home folder. The inner block ends the
        // first one before the second starts, so the draft has to travel through the disk.
        const QString typed = QStringLiteral("打ち合わせ [15:00]\n持ち物");
        {
            TProgram p;
            p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2)); // 2026-12-09
            p.Editor().MemoSchedule->setPlainText(typed);
            bool asked = false;
            // The comma sets the flag and then returns false. The flag shows whether the question
            // came up at all, which at the program's end would hold up the shutdown.
            p.Editor().AskSaveOnClose = [&asked] { return asked = true, false; };
            p.Main.Close();
            QCoreApplication::processEvents();
            QVERIFY(!asked);
            QVERIFY(!p.Editor().isVisible());
            // The text was not saved by the person, so the day itself must stay without a file;
            // the draft is kept apart from it.
            QVERIFY(!QFileInfo::exists(p.Main.DataFolda + "/Schedule/2026_12_09.txt"));
        }
        TProgram again;
        int offered = 0;
        // Counts the offers and accepts each one.
        again.Editor().AskRestoreDraft = [&offered] { return ++offered, true; };
        // Opens a day of the second week: column 4 is the 10th, column 3 the 9th. A failing
        // QVERIFY in here leaves the lambda but not the test.
        const auto open = [&again](int column) {
            again.Main.OnCalendarClickEvent(again.Main.Calendars->CalForm[1], again.CellCentre(column, 2));
            QVERIFY(again.Editor().isVisible());
        };
        open(4); // 2026-12-10 has none
        QCOMPARE(offered, 0);
        again.Editor().close();
        open(3);
        QCOMPARE(offered, 1);
        QCOMPARE(again.Editor().MemoSchedule->toPlainText(), typed);
        // Accepting the draft fills the memo but writes nothing to the day, so the text still
        // counts as unsaved.
        QVERIFY(!again.Editor().IsScheduleSaved);
        again.Editor().close();
        open(3);
        // The offer was used up by the opening before. The day was not saved in between, so the
        // memo is empty and no second question comes.
        QCOMPARE(offered, 1);
        QCOMPARE(again.Editor().MemoSchedule->toPlainText(), QString());
        again.Editor().close();
    }

    void aFailedSaveKeepsTheTextAndTheEditor()
    {
        TProgram p;
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        p.Editor().MemoSchedule->setPlainText(QStringLiteral("大事な予定"));
        // The hook is asked before a step of writing a file and returns the error to pretend, or 0
        // to let the step go on. The disk stays "full" for later writes too, until the hook is
        // taken away.
        SetWriteFaultHookForTesting([](std::string_view step) { return step == "write" ? ENOSPC : 0; });
        QVERIFY(!p.Editor().BtnSaveScheduleClick());
        QCOMPARE(OpenBoxes().size(), 1);
        QCOMPARE(OpenBoxes().front()->icon(), QMessageBox::Critical);
        CloseBoxes();
        QVERIFY(!p.Editor().IsScheduleSaved);
        // Answering Yes to the close question with the disk still full
        // leaves the editor open with the text.
        p.Editor().AskSaveOnClose = [] { return true; };
        // The yes leads to another save, which fails again. Closing depends on that save
        // succeeding, because the memo holds the last copy of the text.
        p.Editor().close();
        QVERIFY(p.Editor().isVisible());
        QCOMPARE(p.Editor().MemoSchedule->toPlainText(), QStringLiteral("大事な予定"));
        CloseBoxes();
        // With the fault gone, the same close and the same yes go through: the text is written and
        // the window closes. The failed attempts have left nothing behind that blocks a later one.
        SetWriteFaultHookForTesting(nullptr);
        p.Editor().close();
        QVERIFY(!p.Editor().isVisible());
        QVERIFY(QFileInfo::exists(p.Main.DataFolda + "/Schedule/2026_12_09.txt"));
    }

    void markAndColourAreSavedAtOnce()
    {
        TProgram p;
        p.Main.ActiveCalFormNo = 1;
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        const TDateTime d = EncodeDate(2026, 12, 9);
        // Looks the day up afresh at each use, so that each check sees the store after the last
        // action and keeps no result from before it. At first there is no entry; choosing a mark
        // creates it.
        auto entry = [&] { return p.Store().FindDayEntry(d); };

        p.Editor().MarkButtons->button(3)->click();
        QVERIFY(entry());
        QCOMPARE(entry()->Record->MarkNo[entry()->K], 3);

        // The stored number has blue in the high byte and red in the low one: red 255 alone gives
        // 0x0000FF. For the second colour, 45 + 38 * 256 + 164 * 65536 = 10757677. That is the
        // window's own colour, so -1 is stored in its place, meaning no colour.
        struct Case {
            const char *what;
            QColor picked;
            int stored;
        } cases[] = {
            {"a colour of its own", QColor(255, 0, 0), 0x0000FF},
            {"the window's colour means none", QColor(45, 38, 164), -1}, // 10757677
        };
        for (const auto &c : cases) {
            p.Editor().PickColor = [&](const QColor &) { return std::optional<QColor>(c.picked); };
            p.Editor().PanelDayBackColorClick();
            // The box is ticked in both cases, even where -1 is stored, so the tick by itself does
            // not tell whether the day has a colour.
            QVERIFY2(p.Editor().CheckBoxDayBackColor->isChecked(), c.what);
            QCOMPARE(entry()->Record->DayBackColor[entry()->K], c.stored);
        }
        // Blue is ready as an answer but must not be used: clearing the tick removes the colour
        // without asking. Had the picker been called, the stored value would be 0xFF0000 and not
        // -1.
        p.Editor().PickColor = [](const QColor &) { return std::optional<QColor>(QColor(0, 0, 255)); };
        p.Editor().CheckBoxDayBackColor->click(); // unchecked: no colour
        QVERIFY(!p.Editor().CheckBoxDayBackColor->isChecked());
        QCOMPARE(entry()->Record->DayBackColor[entry()->K], -1);
        p.Editor().close();
    }

    void doubleClickOnALineOpensOnlyWebAddresses()
    {
        TProgram p;
        QStringList opened;
        // Takes the place of the real opener, so no browser starts. It records what it is given
        // and reports success for web addresses alone; a false result is what makes the editor
        // show its message.
        p.Editor().OpenAddress = [&](const QString &a) {
            opened << a;
            return a.startsWith(QStringLiteral("http://")) || a.startsWith(QStringLiteral("https://"));
        };
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        // Three cases: a web address in capitals, which arrives in lower case; a bracketed text
        // that is handed on but refused; and a bracket without its end, which is not handed on at
        // all.
        p.Editor().MemoSchedule->setPlainText(QStringLiteral("[HTTPS://Example.JP/A]\n[httpx:run]\n[http://unclosed"));
        // Puts the cursor on the line, counted from zero, and double-clicks where it stands.
        // cursorRect answers in the viewport's coordinates, so the click has to go to the viewport
        // and not to the memo around it.
        auto dblClickLine = [&](int line) {
            QTextCursor c(p.Editor().MemoSchedule->document()->findBlockByNumber(line));
            p.Editor().MemoSchedule->setTextCursor(c);
            const QRect r = p.Editor().MemoSchedule->cursorRect(c);
            QTest::mouseDClick(p.Editor().MemoSchedule->viewport(), Qt::LeftButton, {}, r.center());
            QCoreApplication::processEvents();
        };
        dblClickLine(0);
        QCOMPARE(opened, QStringList{QStringLiteral("https://example.jp/a")});
        QVERIFY(OpenBoxes().isEmpty());
        dblClickLine(1);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(OpenBoxes().size(), 1);
        QCOMPARE(OpenBoxes().front()->text(), QStringLiteral("指定URLへの接続に失敗しました。"));
        CloseBoxes();
        dblClickLine(2);
        // Still two: the unclosed bracket did not reach the opener.
        QCOMPARE(opened.size(), 2);
        p.Editor().close();
    }

    void alarmShowsAMessageWithoutStoppingTheBlink()
    {
        TProgram p;
        const TDateTime today = EncodeDate(2026, 12, 16);
        p.Store().SaveDayEntry(today, "会議 [10:00]", 0, -1);
        // The day was put straight into the store, without the editor, so the test fills the lists
        // of today and tomorrow itself. The alarms on the tick work from these lists.
        GetOneDaySchedule(p.Store(), today, today, p.Alarms().TodayScheduleSL, p.Alarms().TomorrowScheduleSL);
        // Minutes before the scheduled time: the message from 9:55 on, the blink from 9:00 on, for
        // an entry at 10:00. The distance between them leaves room to test the blink alone.
        p.EditSettings(kAlarmsPart, [](TVeltraSettings &s) {
            s.Alarms.AlarmLead = 5;
            s.Alarms.BlinkLead = 60;
        });

        // A TDateTime counts days, so minutes are divided by 1440: 9:54 is 594 / 1440 = 0.4125 of
        // the day. Six minutes are left, inside the blink's lead of 60 but outside the message's
        // lead of 5.
        p.Clock.NowValue = today + (9 * 60 + 54) / 1440.0;
        p.Main.Timer1Timer();
        QVERIFY(OpenBoxes().isEmpty());
        QVERIFY(p.Alarms().Blink.IsDoing());
        QCOMPARE(p.Alarms().Blink.Day(), today);
        bool inverted = false;
        QVERIFY(p.Main.IsBlinkDay(today, inverted));

        p.Clock.NowValue = today + (9 * 60 + 55) / 1440.0 + 1.0 / 86400; // one second into the window
        p.Main.Timer1Timer();
        QCOMPARE(OpenBoxes().size(), 1);
        // The message gives the lead from the settings and then the entry's line as it was
        // written, time included.
        QCOMPARE(OpenBoxes().front()->text(), QStringLiteral("予定時刻5分前です。\r\n会議 [10:00]"));
        QVERIFY(p.Alarms().IsAlarming);
        // Ticks go on while the box is open: the blink alternates, no second box.
        const bool phase = p.Alarms().Blink.IsInverted();
        // One tick a second later must turn the blink over and leave the number of boxes alone. A
        // box that held up the program until it was answered would stop the ticks and freeze the
        // blink.
        p.Clock.NowValue += 1.0 / 86400;
        p.Main.Timer1Timer();
        QCOMPARE(p.Alarms().Blink.IsInverted(), !phase);
        QCOMPARE(OpenBoxes().size(), 1);

        // Saving the day stops the blink and the alarm state.
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 3)); // the 16th
        QCOMPARE(p.Main.TempScheduleDate, today);
        // Nothing was changed in the editor; saving alone counts as having dealt with the day. The
        // click handler is called directly, so the alarm box still on the screen does not block
        // it.
        QVERIFY(p.Editor().BtnSaveScheduleClick());
        QVERIFY(!p.Alarms().Blink.IsDoing());
        QVERIFY(!p.Alarms().IsAlarming);
        p.Editor().close();
        CloseBoxes();

        // The blink ends at the scheduled time.
        p.Alarms().Blink.Stop();
        // One minute before the time, the tick starts the blink anew after it was stopped, so the
        // next step has a running blink to end.
        p.Clock.NowValue = today + (9 * 60 + 59) / 1440.0;
        p.Main.Timer1Timer();
        QVERIFY(p.Alarms().Blink.IsDoing());
        // One second past ten, so the scheduled time has just gone by.
        p.Clock.NowValue = today + 10 / 24.0 + 1.0 / 86400;
        p.Main.Timer1Timer();
        QVERIFY(!p.Alarms().Blink.IsDoing());
    }

    void popupShowsTheDayAfterTheSettleAndHidesAfterThreeSeconds()
    {
        TProgram p;
        THintForm &hint = p.Windows->Windows.HintForm();
        p.Store().SaveDayEntry(EncodeDate(2026, 12, 9), "会議", 0, -1);
        QPoint cursor = p.Grid()->mapToGlobal(p.CellCentre(3, 2));
        // The popup asks this function for the pointer's place. The variable is captured by
        // reference, so assigning to it moves the pointer for the popup from then on; the real
        // mouse plays no part.
        hint.CursorPos = [&] { return cursor; };

        // Moving to the next day within the settle shows nothing for the first.
        p.Main.ShowHintForm(1);
        QVERIFY(hint.IsHintWaiting());
        cursor = p.Grid()->mapToGlobal(p.CellCentre(4, 2));
        // Runs the waiting timer's work at once. The pointer has left the cell for which the wait
        // began, so that wait ends without a popup; otherwise a sweep across the grid would flash
        // one day after another.
        hint.SettleNow();
        QVERIFY(!hint.isVisible());

        p.Main.ShowHintForm(1);
        hint.SettleNow();
        QVERIFY(hint.isVisible());
        QVERIFY(hint.LblTitle->text().startsWith(QStringLiteral("12/10 ")));
        QVERIFY(hint.LblTitle->text().size() > 6); // the rokuyo follows the date
        // The 10th has no entry. The description label is hidden, not just empty, so it takes no
        // room, and the height measured next is that of the title alone.
        QCOMPARE(hint.LblDescription->text(), QString());
        QVERIFY(!hint.LblDescription->isVisible());
        QCOMPARE(hint.OldMousePos, cursor);

        // Over the 9th: its schedule text, and a taller popup.
        const int titleOnly = hint.height();
        cursor = p.Grid()->mapToGlobal(p.CellCentre(3, 2));
        p.Main.ShowHintForm(1);
        hint.SettleNow();
        QCOMPARE(hint.LblDescription->text(), QStringLiteral("会議"));
        QVERIFY(hint.height() > titleOnly);

        // The tick hides it 3 s after it appeared, not while the pointer is on it.
        p.Clock.Tick += 3001;
        // By now 3001 ms have passed, just over the limit, so the pointer resting on the popup is
        // the one thing that keeps it open.
        cursor = hint.geometry().center();
        p.Main.Timer1Timer();
        QVERIFY(hint.isVisible());
        // Forty pixels above and to the left of the popup's corner lies outside it. The time is
        // already up, so the next tick hides it without a further wait.
        cursor = hint.geometry().topLeft() - QPoint(40, 40);
        p.Main.Timer1Timer();
        QVERIFY(!hint.isVisible());
        // Zero stands for no popup on the screen. The tick measures the three seconds from this
        // value, so hiding has to clear it.
        QCOMPARE(hint.HintShowTime, 0u);

        // An editor opening hides it at once.
        cursor = p.Grid()->mapToGlobal(p.CellCentre(5, 2));
        p.Main.ShowHintForm(1);
        hint.SettleNow();
        QVERIFY(hint.isVisible());
        QVERIFY(hint.HintShowTime != 0);
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(5, 2));
        QVERIFY(!hint.isVisible());
        QCOMPARE(hint.HintShowTime, 0u);
        p.Editor().close();
    }

    void popupGivesWayToAMenu()
    {
        TProgram p;
        THintForm &hint = p.Windows->Windows.HintForm();
        QPoint cursor = p.Grid()->mapToGlobal(p.CellCentre(3, 2));
        hint.CursorPos = [&] { return cursor; };
        p.Main.ShowHintForm(1);
        hint.SettleNow();
        QVERIFY(hint.isVisible());

        // A right click within the settle time: the menu opens, the popup
        // goes and does not come back over the menu.
        p.Main.ShowHintForm(1);
        // The call returns with the menu still open, so the test can go on and look at both. The
        // wait begun just before is deliberately left pending.
        p.Main.ShowGridPopup(1, cursor);
        QVERIFY(QApplication::activePopupWidget());
        QVERIFY(!hint.isVisible());
        // Finishes the wait begun before the menu opened; it must find the menu and show nothing.
        // The hover after it begins while the menu is open and is held back as well.
        hint.SettleNow();
        QVERIFY(!hint.isVisible());
        p.Main.ShowHintForm(1);
        hint.SettleNow();
        QVERIFY(!hint.isVisible());

        QApplication::activePopupWidget()->close();
        // The popup is held back only while a menu is open. Once the menu has gone, hovering over
        // another cell works as before.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        cursor = p.Grid()->mapToGlobal(p.CellCentre(4, 2));
        p.Main.ShowHintForm(1);
        hint.SettleNow();
        QVERIFY(hint.isVisible());
    }

    void alarmBoxBelongsToTheOpenEditor()
    {
        TProgram p;
        const TDateTime today = EncodeDate(2026, 12, 16);
        p.Store().SaveDayEntry(today, "会議 [10:00]", 0, -1);
        GetOneDaySchedule(p.Store(), today, today, p.Alarms().TodayScheduleSL, p.Alarms().TomorrowScheduleSL);
        p.EditSettings(kAlarmsPart, [](TVeltraSettings &s) { s.Alarms.AlarmLead = 5; });
        // The editor is open on the 17th while the alarm is for the 16th, so the box is tied to
        // the open window and not to the day it shows.
        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(4, 3)); // the 17th
        QVERIFY(p.Editor().isVisible());

        p.Clock.NowValue = today + (9 * 60 + 55) / 1440.0 + 1.0 / 86400;
        p.Main.Timer1Timer();
        QCOMPARE(OpenBoxes().size(), 1);
        QMessageBox *box = OpenBoxes().front();
        // Transient for the editor, which is on top itself: window managers
        // keep the box above it.
        QCOMPARE(box->parentWidget(), &p.Editor());
        // A widget with a parent is usually drawn inside it. The box must remain a window of its
        // own, as application-modal dialogs are, or it would appear as a part of the editor.
        QVERIFY(box->isWindow());
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        p.Editor().close();
        CloseBoxes();
    }

    void popupOpensItsAddressesOneAfterTheOther()
    {
        TProgram p;
        THintForm &hint = p.Windows->Windows.HintForm();
        QStringList opened;
        // Accepts whatever it is given, so an address missing from the list was held back by the
        // popup itself and not refused here.
        hint.OpenAddress = [&](const QString &a) {
            opened << a;
            return true;
        };
        // Fills the popup directly, without a hover or a stored day. The text has two web
        // addresses on one line and a script address on the next; the script address must not be
        // opened.
        hint.SetContent(QStringLiteral("12/9 大安"),
                        QStringLiteral("[http://a.example/] [https://b.example/]\r\n[javascript:alert(1)]"), QPixmap(),
                        QStringLiteral("Sans"));
        QTest::mouseDClick(hint.LblDescription, Qt::LeftButton);
        QCOMPARE(opened, QStringList{QStringLiteral("http://a.example/")});
        QCOMPARE(opened.size(), 1);
        // The first address opens with the double-click and the rest are held for a timer.
        // OpenHeldAddressesNow does the timer's work at once, and the total of two shows that the
        // third was dropped.
        QVERIFY(hint.HasHeldAddresses()); // the rest after a pause
        hint.OpenHeldAddressesNow();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.back(), QStringLiteral("https://b.example/"));
    }

    void searchListsHitsAndSortsThem()
    {
        TProgram p;
        TSearchScheduleForm &search = p.Windows->Windows.SearchScheduleForm();
        // The sort choices and their marks whole inside their group.
        search.show();
        // A button can lie within the group and still be cut off if the layout squeezed it, so
        // both its place and its size against sizeHint are checked.
        for (QAbstractButton *b : search.SortButtons->buttons()) {
            QVERIFY(search.RadioGroupSortMode->contentsRect().contains(b->geometry()));
            QVERIFY(b->width() >= b->sizeHint().width() && b->height() >= b->sizeHint().height());
        }
        search.LESearchText->setText(QStringLiteral("会議"));
        search.BtnSearch->click();
        QCOMPARE(OpenBoxes().size(), 1);
        // With an empty store the message differs from the one for a search without hits, which is
        // checked further down.
        QCOMPARE(OpenBoxes().front()->text(), QStringLiteral("まだ予定が登録されていません。"));
        CloseBoxes();

        p.Store().SaveDayEntry(EncodeDate(2026, 3, 5), "会議 東京", 0, -1);
        p.Store().SaveDayEntry(EncodeDate(2026, 12, 9), "東京で会議, \"大\"", 0, -1);
        p.Store().SaveYearlyEntry(3, 5, "会議なし", 0, -1);
        // The words are parted by a full-width space and both must occur, in whatever order: 東京で会議
        // matches as well as 会議 東京. The yearly entry has the first word alone and is left out,
        // which makes two rows.
        search.LESearchText->setText(QStringLiteral("会議　東京"));
        QTest::keyClick(search.LESearchText, Qt::Key_Return);
        QTableWidget *grid = search.StringGridSearchResult;
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("2026/03/05"));
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("東京で会議, \"大\""));
        // Button 1 puts the latest date first. The text has to move with its date, so both columns
        // of the first row are checked, with a comma and quotation marks in the text.
        search.SortButtons->button(1)->click();
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("2026/12/09"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("東京で会議, \"大\""));

        search.LESearchText->setText(QStringLiteral(" 名古屋　"));
        search.BtnSearch->click();
        // The hits of the search before must be cleared. The message repeats the words with the
        // spaces as typed, although the search itself parts words at them.
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(OpenBoxes().front()->text(), QStringLiteral("「 名古屋　」の予定はありませんでした。"));
        CloseBoxes();

        // A double-click on a hit opens that day in the editor.
        search.LESearchText->setText(QStringLiteral("会議なし"));
        search.BtnSearch->click();
        // A yearly entry is listed under the current year without padding, 2026/3/5, where a dated
        // one reads 2026/03/05. The double-click has to open it as yearly all the same, as the
        // title shows.
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("2026/3/5"));
        emit grid->cellDoubleClicked(0, 1);
        QVERIFY(p.Editor().isVisible());
        QCOMPARE(p.Editor().windowTitle(), QStringLiteral("毎年3/5の予定"));
        p.Editor().close();
    }

    // The speech gets what the editor shows, in the editor's mode: the
    // every-year text above the dated one, and the mode of a search hit
    // whatever the Shift key does meanwhile.
    void speechGetsTheEditorsTextAndMode()
    {
        TProgram p;
        struct TSpoken {
            TDateTime Date;
            bool Yearly;
            QString Text;
        };
        QList<TSpoken> spoken;
        // Listens to the signal the speech would use, so the test needs no sound. One opening must
        // send it once, with the date, the mode and the text.
        QObject::connect(&p.Windows->Windows, &TScheduleWindows::EditorOpened,
                         [&](TDateTime d, bool yearly, const QString &text) {
                             spoken << TSpoken{d, yearly, text};
                         });
        p.Store().SaveYearlyEntry(12, 9, "記念日", 0, -1);
        p.Store().SaveDayEntry(EncodeDate(2026, 12, 9), "会議", 0, -1);

        p.Main.OnCalendarClickEvent(p.Main.Calendars->CalForm[1], p.CellCentre(3, 2));
        QCOMPARE(spoken.size(), 1);
        QCOMPARE(spoken[0].Date, EncodeDate(2026, 12, 9));
        QVERIFY(!spoken[0].Yearly);
        // The text must be the memo's content at the time of the signal, so the memo has to be
        // filled before the signal is sent.
        QCOMPARE(spoken[0].Text, p.Editor().MemoText());
        QVERIFY2(spoken[0].Text.startsWith(QStringLiteral("記念日")) && spoken[0].Text.contains(QStringLiteral("会議")),
                 qPrintable(spoken[0].Text));
        p.Editor().close();

        TSearchScheduleForm &search = p.Windows->Windows.SearchScheduleForm();
        // Shift is set against the mode of the hit in both cases: up for the yearly entry, down
        // for the dated one. An editor that asked for the key would open in the wrong mode each
        // time.
        const struct {
            const char *Words;
            bool Shift, Yearly;
        } hits[] = {{"記念日", false, true}, {"会議", true, false}};
        for (const auto &h : hits) {
            spoken.clear();
            p.Keys.Shift = h.Shift;
            search.LESearchText->setText(QString::fromUtf8(h.Words));
            search.BtnSearch->click();
            emit search.StringGridSearchResult->cellDoubleClicked(0, 1);
            QVERIFY(p.Editor().isVisible());
            QCOMPARE(spoken.size(), 1);
            QCOMPARE(spoken[0].Yearly, h.Yearly);
            QCOMPARE(spoken[0].Text, p.Editor().MemoText());
            // Yearly mode shows the yearly text alone, while a dated day shows both. The dated
            // word is therefore present exactly when the mode is not yearly.
            QCOMPARE(spoken[0].Text.contains(QStringLiteral("会議")), !h.Yearly);
            p.Editor().close();
        }
        p.Keys.Shift = false;
    }

    // Text from the schedule files, the forecast page, the settings file and
    // the person is shown as the characters it holds: markup stays markup
    // text (a picture of /dev/zero is not loaded, a link is not made).
    void outsideTextIsShownAsPlainText()
    {
        TProgram p;
        const QString markup = QStringLiteral("<b>x</b><img src=\"/dev/zero\"><a href=\"file:///etc/passwd\">y</a>");
        p.Store().SaveDayEntry(EncodeDate(2026, 12, 9), markup.toStdString(), 0, -1);
        THintForm &hint = p.Windows->Windows.HintForm();
        const QPoint cursor = p.Grid()->mapToGlobal(p.CellCentre(3, 2));
        hint.CursorPos = [&] { return cursor; };
        p.Main.ShowHintForm(1);
        hint.SettleNow();
        QVERIFY(hint.isVisible());
        // A label returns the text it was given even when it draws it as rich text, so this
        // comparison does not settle the matter. The check of the text formats at the end does.
        QCOMPARE(hint.LblDescription->text(), markup);

        TSearchScheduleForm &search = p.Windows->Windows.SearchScheduleForm();
        search.LESearchText->setText(QStringLiteral("<i>nothing</i>"));
        search.BtnSearch->click();
        QCOMPARE(OpenBoxes().size(), 1);
        // This box stays open on purpose, so that the check of all windows below meets it.
        QCOMPARE(OpenBoxes().front()->text(), QStringLiteral("「<i>nothing</i>」の予定はありませんでした。"));

        p.Config->OpenDialog();
        p.Config->ShowWeatherCaption(markup);
        // FullText is compared because the label may show a shortened form of a long text.
        QCOMPARE(p.Config->DialogUi().Options->LblWeather->FullText(), markup);
        TMakerSite maker;
        maker.Address = markup.toStdString();
        // The window is built but not shown. Hidden windows are among the top-level widgets too,
        // so its labels are checked as long as it exists.
        TVeltraVersionForm version(maker, QIcon());

        // Every label of every window, and every box.
        QStringList rich;
        // Qt's default for labels and boxes is to guess the format from the text, so one left
        // without an explicit plain format is listed here. The offenders are gathered first, so a
        // failure names them together.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // This is Qt's own window for tool tips, and its format is not set by the program.
            if (top->inherits("QTipLabel"))
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(top)) {
                if (box->textFormat() != Qt::PlainText)
                    rich << QStringLiteral("box: ") + box->text();
                continue;
            }
            // Boxes owned by a window are its children; they count as boxes.
            for (QMessageBox *box : top->findChildren<QMessageBox *>())
                if (box->textFormat() != Qt::PlainText)
                    rich << QStringLiteral("box: ") + box->text();
            // Labels inside a message box are passed over, since the box's own format has already
            // been checked.
            for (QLabel *label : top->findChildren<QLabel *>())
                if (label->textFormat() != Qt::PlainText && !qobject_cast<QMessageBox *>(label->window()))
                    rich << top->metaObject()->className() + QStringLiteral(": ") + label->text();
        }
        QVERIFY2(rich.isEmpty(), qPrintable(rich.join(QLatin1Char('\n'))));
        CloseBoxes();
        p.Config->close();
    }

    // However long the texts, the popup and the settings dialog stay on the
    // screen: the popup cuts its text, the place name is elided.
    void longTextsStayWithinTheScreen()
    {
        TProgram p;
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += "会議の資料を用意する\r\n";
        p.Store().SaveDayEntry(EncodeDate(2026, 12, 9), text, 0, -1);
        THintForm &hint = p.Windows->Windows.HintForm();
        const QPoint cursor = p.Grid()->mapToGlobal(p.CellCentre(3, 2));
        hint.CursorPos = [&] { return cursor; };
        p.Main.ShowHintForm(1);
        hint.SettleNow();
        QVERIFY(hint.isVisible());
        // The available area leaves out panels and task bars, and it is taken from the screen the
        // pointer is on, as that is where the popup appears.
        const QRect work = QGuiApplication::screenAt(cursor)->availableGeometry();
        QVERIFY2(
            work.contains(hint.geometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(hint.x()).arg(hint.y()).arg(hint.width()).arg(hint.height())));
        // The text ends in an ellipsis, so the popup was kept small by cutting the text and not by
        // letting it run past the edge.
        QVERIFY(hint.LblDescription->text().endsWith(QChar(0x2026)));

        p.Config->OpenDialog();
        TOptionsTab &options = *p.Config->DialogUi().Options;
        // Brings the page with the options to the front, since a tab's page is laid out when it is
        // shown. The page is two parents above the options, so a change in that nesting has to be
        // followed here.
        p.Config->DialogUi().PageControl1->setCurrentWidget(options.parentWidget()->parentWidget());
        p.Config->ShowWeatherCaption(QStringLiteral("天気予報URL: ") + QString(200000, QLatin1Char('W')));
        // The long caption changes the layout, and the new sizes are applied through the event
        // loop. Measuring before that would read the old positions.
        QCoreApplication::processEvents();
        QVERIFY(QTest::qWaitForWindowExposed(p.Config));
        const QRect dialog = p.Config->rect();
        for (QWidget *w :
             {static_cast<QWidget *>(options.LblWeather), static_cast<QWidget *>(options.ComboBoxAlarmTime),
              static_cast<QWidget *>(options.ComboBoxScheduleTenmetuTime)}) {
            // The widgets sit inside nested parents, so their corners are mapped into the dialog's
            // coordinates before they are compared with its rectangle.
            const QRect r(w->mapTo(p.Config, QPoint(0, 0)), w->size());
            QVERIFY2(dialog.contains(r), qPrintable(w->metaObject()->className()));
        }
        p.Config->close();
    }

private:
    // Held by pointer so that init can make a new folder for a test and cleanup can let it go
    // while the test object lives on.
    std::unique_ptr<test::TTemporaryHome> Home;
};

} // namespace veltra

// Provides main with the application object that the widgets need. The moc output is included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(veltra::ScheduleWindowsTest)
#include "schedule_windows_test.moc"
