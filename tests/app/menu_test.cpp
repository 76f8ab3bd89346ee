// The popup menu driven through its actions, with the controller and the
// settings object on the offscreen platform in a home folder of their own.
#include "schedules/event_store.h"
#include "platform/program_files.h"
#include "schedules/schedule_store.h"
#include "settings/ini_file.h"
#include "tests/support/test_program.h"

#include <QtTest>

namespace veltra {
namespace {

// Opened addresses and files are kept, not handed to the desktop.
struct TProgram : test::TProgram {
    // StartOptions() is static because it runs here before the object exists.
    TProgram() : test::TProgram(StartOptions()) {}
    // A failing check returns from the test at once, so the menu is closed here, on the way out of
    // the test, and not left to each test's last line.
    ~TProgram() { Main.PopupMenu1->hide(); }
    // Months are numbered from 1, so n is the month's own number and not an index from 0.
    int Alpha(int n) const { return Main.Calendars->ABackForm[n]->AlphaBlendValue(); }

    // Kept apart from the constructor so that a test can take these options, change one and build
    // a program from them, as the test without an address opener does.
    static test::TProgramOptions StartOptions()
    {
        test::TProgramOptions options;
        // A TDateTime counts days, so adding 0.5 gives noon. The tests that look for days in May
        // 2026 and for the clock text "12:00:00" rest on this moment.
        options.Now = EncodeDate(2026, 5, 12) + 0.5;
        options.CaptureOpened = true;
        return options;
    }
};

// Each test builds its program as a local variable. It is gone before cleanup() removes the home
// folder it writes to, and no stored setting passes from one test to the next.
class MenuTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The home has to be in place before a test builds its program, because the program finds
        // its data folder when it starts.
        Home = std::make_unique<test::TTemporaryHome>();
        QVERIFY(Home->IsValid());
        // Set before the test builds its program. cleanup() does not take it back, so it holds for
        // the whole process.
        qputenv("VELTRA_NO_MODAL", "1");
    }
    void cleanup() { Home.reset(); }

    // Out to a file and back in: a day the file adds to keeps its own line.
    void schedulesExportAndImport()
    {
        TProgram p;
        const TDateTime day = EncodeDate(2026, 5, 20);
        // The day needs text before both commands: the export must have something to write, and
        // the import must meet a day that is already in use.
        p.Main.ScheduleStore->SaveDayEntry(day, "mine\r\n", 1, -1);
        const QString out = Home->Path() + "/out.ics", in = Home->Path() + "/in.ics";
        // Stands in for the file dialog: the flag chooses between the two paths. The paths are
        // held by reference, so the commands have to be triggered while both variables are in
        // scope.
        p.Main.PickScheduleFile = [&](bool saving) { return saving ? out : in; };
        p.Main.MenuExportSchedules->trigger();
        // The file is read straight after the trigger, so the export has to be finished when the
        // command returns. The import below is waited for instead.
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("DESCRIPTION:mine"));

        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The event falls on 20 May 2026, the day that already holds "mine". Its UID, 1@t, comes
        // back below as the key "ics:1@t".
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:1@t\r\n"
                   "DTSTAMP:20260101T000000Z\r\nDTSTART:20260520T090000\r\nSUMMARY:theirs\r\nEND:VEVENT\r\n"
                   "END:VCALENDAR\r\n");
        // Closing flushes the text to disk; the import opens the file by its path and would
        // otherwise find it empty or cut short.
        file.close();
        int refreshed = 0;
        // Connected before the trigger so that no signal is missed. The wait below runs the event
        // loop until the count is 1.
        QObject::connect(&p.Main, &TVeltraMainForm::StoreChanged, [&] { ++refreshed; });
        p.Main.MenuImportSchedules->trigger();
        // The file is read and split away from the interface.
        QTRY_COMPARE(refreshed, 1);
        // Another program's event stays an event, beside the day's own text.
        QCOMPARE(p.Main.ScheduleStore->OneDaySchedule(day), (TLineList{"mine"}));
        // A second store over the same folder shows what reached the disk, not what the running
        // program holds in memory.
        TScheduleStore reread(p.Main.DataFolda.toStdString());
        reread.Load(TIniFile(p.Main.DataFolda.toStdString() + "/Config.ini"));
        QCOMPARE(reread.OneDaySchedule(day), (TLineList{"mine"}));
        // The imported event lives in the event store. Together with the unchanged day text above,
        // this shows that it was kept and was not merged into the day.
        TEventStore events(p.Main.DataFolda.toStdString());
        events.Load();
        QVERIFY(events.Find("ics:1@t"));
        // The event's own calendar text is kept, so fields such as SUMMARY can still be found in
        // it.
        QVERIFY(events.Find("ics:1@t")->Ics.find("SUMMARY:theirs") != std::string::npos);
    }

    void trayOpeningAndLeftClick()
    {
        TProgram p;
        // The tray icon stands for no month and no day, so the commands that need one are grey and
        // the day command carries no date.
        p.Main.ShowTrayPopup(QPoint(10, 10));
        QVERIFY(!p.Main.MenuTransparentColor->isEnabled());
        QVERIFY(!p.Main.MenuShowTime->isEnabled());
        QVERIFY(!p.Main.MenuWhatDay->isEnabled());
        QCOMPARE(p.Main.MenuWhatDay->text(), QStringLiteral("この日何の日?(&W)"));
        // Windows that do not exist yet: grey items, not dead clicks.
        QVERIFY(!p.Main.MenuShowConfig->isEnabled());
        QVERIFY(!p.Main.MenuVersion->isEnabled());
        QVERIFY(!p.Main.MenuEditSchedule->isEnabled());
        p.Main.PopupMenu1->hide();

        int opened = 0;
        // The settings item was grey while nothing listened to this signal. With a listener
        // connected, the next opening of the menu has it enabled.
        QObject::connect(&p.Main, &TVeltraMainForm::ConfigDialogRequested, [&] { ++opened; });
        p.Main.ShowTrayPopup(QPoint(10, 10));
        QVERIFY(p.Main.MenuShowConfig->isEnabled());
        p.Main.MenuShowConfig->trigger();
        QCOMPARE(opened, 1);

        // Calendars hidden: a left click on the icon brings them back.
        // (Hidden by hand: without a tray the menu item refuses to hide them.)
        p.Main.MenuShowCalendar->setChecked(false);
        // The check mark and the windows are set separately, so both must say "hidden" before the
        // click. Otherwise the click would start from a state that does not agree with itself.
        p.Main.Calendars->SetShown(false);
        p.Main.TrayIconLeftClick();
        QVERIFY(p.Main.MenuShowCalendar->isChecked());
        // A month is two windows, the form and its back window, and both have to return.
        QVERIFY(p.Form(1)->isVisible());
        QVERIFY(p.Main.Calendars->ABackForm[1]->isVisible());
    }

    void gridOpeningOnADayAndOffIt()
    {
        TProgram p;
        // The slot does nothing; its presence is what counts. Without a listener the schedule item
        // would stay grey on a valid day too.
        QObject::connect(&p.Main, &TVeltraMainForm::ScheduleEditorRequested, [](int, TDateTime, bool) {});
        // May 2026 begins on a Friday: the 3rd is the Sunday of the second week.
        p.Main.ShowGridPopup(1, p.GridPoint(1, 0, 2));
        // Row 0 holds the weekday names and row 1 ends with 1 and 2 May, so column 0 of row 2 is
        // the 3rd.
        QCOMPARE(p.Main.MenuWhatDay->text(), QStringLiteral("この日何の日? 5月3日(&W)"));
        QCOMPARE(p.Main.MenuEditSchedule->text(), QStringLiteral("予定の登録 5月3日(&D)"));
        QVERIFY(p.Main.MenuWhatDay->isEnabled());
        QVERIFY(p.Main.MenuEditSchedule->isEnabled());
        QCOMPARE(p.Main.TempScheduleDate, EncodeDate(2026, 5, 3));
        QCOMPARE(p.Main.ScheduleFormNo, 1);

        p.Main.MenuWhatDay->trigger();
        // The page name is 5月3日 in percent-encoded UTF-8. The digit 3 directly after %88 is the
        // day, not part of the code.
        QCOMPARE(p.Opened, QStringList{"https://ja.wikipedia.org/wiki/5%E6%9C%883%E6%97%A5"});
        p.Main.PopupMenu1->hide();

        // The weekday row keeps the chosen day but names none.
        p.Main.ShowGridPopup(1, p.GridPoint(1, 2, 0));
        QCOMPARE(p.Main.MenuWhatDay->text(), QStringLiteral("この日何の日?(&W)"));
        QCOMPARE(p.Main.MenuEditSchedule->text(), QStringLiteral("予定の登録(&D)"));
        QVERIFY(!p.Main.MenuWhatDay->isEnabled());
        QVERIFY(!p.Main.MenuEditSchedule->isEnabled());
        // The date from the earlier opening is still there, so the grey items, not this field,
        // tell that no day was hit.
        QCOMPARE(p.Main.TempScheduleDate, EncodeDate(2026, 5, 3));
        p.Main.PopupMenu1->hide();

        // The 3-pixel margin beside the grid belongs to no day.
        auto *grid = p.Form(1)->Calendar;
        // The point tested next is 1 pixel from the form's left edge, so the grid has to start at
        // 2 or later for it to lie outside.
        QVERIFY(grid->x() >= 2);
        // The height is level with the day rows, so it is the x position alone that puts the point
        // off the grid.
        p.Main.ShowGridPopup(1, p.Form(1)->mapToGlobal(QPoint(1, grid->y() + 2 * grid->RowHeight())));
        QVERIFY(!p.Main.MenuWhatDay->isEnabled());
        QVERIFY(!p.Main.MenuEditSchedule->isEnabled());
    }

    void clickThroughASeeThroughDayChoosesIt()
    {
        TProgram p;
        TDateTime opened = 0;
        int openedOn = 0;
        QObject::connect(&p.Main, &TVeltraMainForm::ScheduleEditorRequested, [&](int calNo, TDateTime d, bool) {
            openedOn = calNo;
            opened = d;
        });
        auto *back = p.Main.Calendars->ABackForm[1];
        // The day's place is known on the grid, but the click goes to the back window, so the
        // point is turned into that window's coordinates.
        const QPoint day3 = back->mapFromGlobal(p.GridPoint(1, 0, 2));
        QTest::mouseClick(back, Qt::LeftButton, {}, day3);
        QCOMPARE(p.Main.ActiveCalFormNo, 1);
        // One click does three things: it makes the month active, stores the month and day for the
        // schedule commands, and asks for the editor with the same pair.
        QCOMPARE(p.Main.ScheduleFormNo, 1);
        QCOMPARE(p.Main.TempScheduleDate, EncodeDate(2026, 5, 3));
        QCOMPARE(opened, EncodeDate(2026, 5, 3));
        QCOMPARE(openedOn, 1);
    }

    void activeSeeThroughMonthIsRaisedWhileCovered()
    {
        // A window list the test fills by hand. It is declared before the program because the
        // program keeps a plain pointer to it and must be gone first.
        struct TFakeWindows final : ITopLevelWindows {
            std::vector<TTopLevelWindow> Windows;
            std::vector<TTopLevelWindow> List() const override { return Windows; }
        } desktop;
        TProgram p;
        p.Main.TopLevels = &desktop;
        p.Main.ActiveCalFormNo = 1;
        auto *form = p.Form(1);
        const QRect r = form->frameGeometry();
        // The pointer starts outside the month, since a pointer over it changes what leaving the
        // month does, as tested further down.
        QCursor::setPos(r.topLeft() - QPoint(50, 50));
        p.Main.Calendars->ABackForm[1]->SetAlphaBlendValue(50);
        // The window's present alpha and the month's chosen alpha are separate values. A raise
        // changes the first and needs the second to find its way back.
        p.Main.Calendars->Opacity.CurrentCalFormAlphaBlendValue[1] = 50;

        TTopLevelWindow editor;
        editor.Id = 0x7f000001;
        editor.Title = "Editor";
        editor.Visible = true;
        // The editor's corner starts 10 pixels inside the month's bottom-right corner, so the two
        // overlap by a small piece. That is enough to count as covered.
        editor.Rect = {r.right() - 10, r.bottom() - 10, r.right() + 300, r.bottom() + 300};
        // Same place, size and visibility as the editor. Only the id and the missing title differ,
        // so the first check shows that a window without a title does not count as cover.
        TTopLevelWindow untitled = editor;
        untitled.Id = 0x7f000002;
        untitled.Title.clear();

        desktop.Windows = {untitled};
        p.Main.OnFormActivateEvent(form);
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 50);
        desktop.Windows.push_back(editor);
        p.Main.OnFormActivateEvent(form);
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 120);
        // The raise to 120 is for the moment only; the chosen 50 stays as it was.
        QCOMPARE(p.Main.Calendars->Opacity.CurrentCalFormAlphaBlendValue[1], 50);

        // Leaving with the pointer still over the month keeps it readable.
        QCursor::setPos(r.center());
        // Makes sure the pointer really moved. If the platform ignored setPos, the next check
        // would test the wrong case.
        QCOMPARE(QCursor::pos(), r.center());
        p.Main.OnFormDeactivateEvent(form);
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 120);
        QCursor::setPos(r.topLeft() - QPoint(50, 50));
        // The same call as before with the pointer outside now lets the alpha fall back to 50.
        p.Main.OnFormDeactivateEvent(form);
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 50);

        // The program losing the focus ends every raise.
        p.Main.OnFormActivateEvent(form);
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 120);
        p.Main.ApplicationEvents1Deactivate();
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 50);

        // A month readable on its own is left alone.
        p.Main.Calendars->ABackForm[1]->SetAlphaBlendValue(200);
        p.Main.Calendars->Opacity.CurrentCalFormAlphaBlendValue[1] = 200;
        // 200 is already above the 120 of a raise, so raising would make this month fainter. The
        // editor still covers it here.
        p.Main.OnFormActivateEvent(form);
        QCOMPARE(p.Main.Calendars->ABackForm[1]->AlphaBlendValue(), 200);
    }

    void alphaRestoreSequence()
    {
        TProgram p;
        // The per-month commands act on the month named here. No menu is opened in this test, so
        // it is chosen by hand.
        p.Main.ActiveCalFormNo = 1;
        QCOMPARE(p.Alpha(1), 87);
        auto transparent = [&] { p.Main.MenuTransparentColor->trigger(); };
        auto opaque = [&] { p.Main.MenuNoTransparentColor->trigger(); };
        // One command and the state expected after it; the steps run in order, each from the state
        // the last one left.
        struct Step {
            std::function<void()> Do;
            int Alpha;
            bool Transparent, Opaque;
        };
        // From 87, the first command goes to 0 and the second back to 87. After opaque sets 255,
        // see-through goes to 0 again, yet the way back leads to 87: the fully opaque value is not
        // taken as the one to return to.
        const Step steps[] = {
            {transparent, 0, true, false}, {transparent, 87, false, false}, {opaque, 255, false, true},
            {transparent, 0, true, false}, {transparent, 87, false, false},
        };
        int i = 0;
        for (const Step &s : steps) {
            s.Do();
            // Names the step in the failure message, since a plain comparison inside the loop
            // would not tell which one failed.
            QVERIFY2(p.Alpha(1) == s.Alpha, qPrintable(QStringLiteral("step %1: alpha %2").arg(i).arg(p.Alpha(1))));
            QCOMPARE(p.Main.Calendars->Opacity.CurrentCalFormAlphaBlendValue[1], s.Alpha);
            QCOMPARE(p.Main.MenuTransparentColor->isChecked(), s.Transparent);
            QCOMPARE(p.Main.MenuNoTransparentColor->isChecked(), s.Opaque);
            QCOMPARE(p.Main.Calendars->Opacity.IsCalFormTransparent[1], s.Transparent);
            // The value is in the file after each command. The default of -1 matches no step, so a
            // missing key fails.
            QCOMPARE(p.Ini().ReadInteger("Calendar", "AlphaBlendValue_1", -1), s.Alpha);
            ++i;
        }

        // A month that was see-through from the start has no alpha to go back to.
        p.Main.Calendars->ABackForm[1]->SetAlphaBlendValue(0);
        p.Main.Calendars->Opacity.AlphaValueBeforeChange[1] = 0;
        transparent();
        transparent();
        // The first trigger turns see-through on and the second goes back. The remembered value is
        // 0, which would leave the month invisible, so 120 is used instead.
        QCOMPARE(p.Alpha(1), 120);
        QCOMPARE(p.Main.Calendars->Opacity.CurrentCalFormAlphaBlendValue[1], 120);

        // Without a chosen calendar the per-month commands do nothing.
        p.Main.ActiveCalFormNo = 0;
        transparent();
        QCOMPARE(p.Alpha(1), 120);
    }

    void countAndClockOnCalendarThree()
    {
        TProgram p;
        p.Main.SubMenuCalendarCount[4]->trigger();
        QCOMPARE(p.Config->CalendarCount(), 4);
        for (int n = 1; n <= 4; ++n)
            QVERIFY(p.Form(n) && p.Form(n)->isVisible() && p.Main.Calendars->ABackForm[n]->isVisible());
        // The twelve count items behave as one group: choosing 4 leaves exactly that one checked.
        for (int n = 1; n <= 12; ++n)
            QCOMPARE(p.Main.SubMenuCalendarCount[n]->isChecked(), n == 4);
        QCOMPARE(p.Ini().ReadInteger("Calendar", "Count", 0), 4);

        QCOMPARE(p.Main.ShowTimeCalendarNo, 2);
        // isVisibleTo() asks whether the label would show inside its form, so the answer does not
        // depend on the form itself being on screen.
        QVERIFY(p.Form(2)->BevelLblTime->isVisibleTo(p.Form(2)));
        // Opening the menu from a month's header makes that month the target of the clock command,
        // which was grey from the tray.
        p.Main.ShowHeaderPopup(p.Form(3), QPoint(10, 10));
        QVERIFY(p.Main.MenuShowTime->isEnabled());
        QVERIFY(!p.Main.MenuShowTime->isChecked());
        p.Main.MenuShowTime->trigger();
        QCOMPARE(p.Main.ShowTimeCalendarNo, 3);
        // There is one clock for all months, so giving it to month 3 takes it from month 2.
        QVERIFY(!p.Form(2)->BevelLblTime->isVisibleTo(p.Form(2)));
        QVERIFY(p.Form(3)->BevelLblTime->isVisibleTo(p.Form(3)));
        QCOMPARE(p.Form(3)->BevelLblTime->Caption(), QStringLiteral("12:00:00"));
        QCOMPARE(p.Ini().ReadInteger("ShowTime", "CalendarNo", -1), 3);
        // The clock calendar's caption moves left, clear of the clock.
        const QRect caption = p.Form(3)->BevelLabel1->geometry();
        // QRect::right() is the last pixel inside the rectangle, so "less than" means that not one
        // pixel is shared.
        QVERIFY(caption.right() < p.Form(3)->BevelLblTime->x());
        QVERIFY(p.Form(3)->BevelLblTime->geometry().right() < p.Form(3)->Panel->width());

        p.Main.MenuShowTime->trigger();
        // Choosing the command again on the clock's own month turns the clock off. 0 stands for no
        // month and is written to the file as 0; the key is not dropped.
        QCOMPARE(p.Main.ShowTimeCalendarNo, 0);
        QVERIFY(!p.Form(3)->BevelLblTime->isVisibleTo(p.Form(3)));
        QCOMPARE(p.Ini().ReadInteger("ShowTime", "CalendarNo", -1), 0);

        // Back to one: the others are only hidden.
        p.Main.SubMenuCalendarCount[1]->trigger();
        // The form must still exist and be out of sight, so a later, larger count can show it
        // again.
        QVERIFY(p.Form(4) && !p.Form(4)->isVisible());
        QCOMPARE(p.Ini().ReadInteger("Calendar", "Count", 0), 1);
    }

    void newMonthsWithoutAPlaceAreArrangedAndTheCommandArrangesAgain()
    {
        // Months that only touch along an edge do not intersect, so they may stand side by side
        // without a gap.
        const auto overlap = [](const QRect &a, const QRect &b) { return a.intersects(b); };
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        TProgram p;
        const auto check = [&](int count) {
            for (int n = 1; n <= count; ++n) {
                QVERIFY2(work.contains(p.Form(n)->geometry()), qPrintable(QString::number(n)));
                QCOMPARE(p.Form(n)->size(), p.Form(1)->size());
                QCOMPARE(p.Main.Calendars->ABackForm[n]->geometry(), p.Form(n)->geometry());
                // Comparing with the lower numbers alone covers each pair once.
                for (int k = 1; k < n; ++k)
                    QVERIFY2(!overlap(p.Form(k)->geometry(), p.Form(n)->geometry()),
                             qPrintable(QStringLiteral("%1 over %2").arg(k).arg(n)));
                // Stored at once, not only at the end.
                const TIniFile ini = p.Ini();
                QCOMPARE(ini.ReadInteger("CalForm" + std::to_string(n), "Left", -1), p.Form(n)->x());
                QCOMPARE(ini.ReadInteger("CalForm" + std::to_string(n), "Top", -1), p.Form(n)->y());
                QCOMPARE(ini.ReadInteger("CalForm" + std::to_string(n), "Width", -1), p.Form(n)->width());
            }
        };
        p.Main.SubMenuCalendarCount[12]->trigger();
        check(12);
        // Anchored at the bottom-right, as the first start's window.
        QCOMPARE(p.Form(12)->geometry().bottomRight(), work.bottomRight());
        // Months 1 and 5 share a left edge. As no two months overlap, one stands above the other.
        QCOMPARE(p.Form(1)->x(), p.Form(5)->x());

        p.Main.SubMenuCalendarCount[3]->trigger();
        p.Form(2)->move(work.topLeft());
        // Month 2 loses its place and month 3 its size. The check after the command asks for one
        // common size again, so arranging has to mend both.
        p.Form(3)->resize(260, 260);
        p.Main.MenuArrange->trigger();
        check(3);
        QCOMPARE(p.Form(3)->geometry().bottomRight(), work.bottomRight());
        QCOMPARE(p.Main.MenuArrange->text(), QStringLiteral("カレンダーを整列(&A)"));
    }

    // New installations outline the months' text and store it with the first
    // start's looks; a file from before the outline keeps the plain look, in
    // months added later too.
    void textOutlineOnForANewHomeOffForAnOlderFile()
    {
        {
            // Each program of this test lives in its own block, so it has ended before the next
            // one starts on the same folder.
            TProgram p;
            p.Main.SubMenuCalendarCount[2]->trigger();
            for (int n : {1, 2}) {
                QVERIFY(p.Form(n)->TextOutline());
                QVERIFY(p.Form(n)->BevelLabel1->Outline());
            }
            p.Config->WriteFirstStartLooks();
            // Read with a default of false, so the check passes only if the key was really
            // written.
            QVERIFY(p.Ini().ReadBool("Calendar", "TextOutline1", false));
            QVERIFY(p.Ini().ReadBool("Calendar", "TextOutline2", false));
        }
        QString ini;
        {
            TProgram p;
            QVERIFY(p.Form(2)->TextOutline());
            ini = p.Config->ConfigIniFile();
        }
        // Removed after the second program has ended, so nothing it might save on closing can
        // return to the file written next.
        QVERIFY(QFile::remove(ini));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The count is there but no outline key is. That absence is what marks the file as an
            // older one.
            f.write("[Calendar]\r\nCount=2\r\n");
        }
        TProgram p;
        // Month 3 is not in the file's count and is made while the program runs, so it must follow
        // the older file as months 1 and 2 do.
        p.Main.SubMenuCalendarCount[3]->trigger();
        for (int n : {1, 2, 3}) {
            QVERIFY(!p.Form(n)->TextOutline());
            QVERIFY(!p.Form(n)->BevelLabel1->Outline());
        }
    }

    void headerColourOfAFreshHomeSurvivesCountChanges()
    {
        // A first start's headers are lime; "Config.ini" appears with the
        // first count change, before any looks are written to it.
        TProgram p;
        const QColor lime(0, 255, 0);
        // The order matters: month 3 is made, hidden by the change to 2 and shown again by the
        // change to 4, which also makes month 4.
        for (int count : {3, 2, 4}) {
            p.Main.SubMenuCalendarCount[count]->trigger();
            for (int n = 1; n <= count; ++n) {
                QCOMPARE(p.Form(n)->PanelFontColor(), lime);
                QCOMPARE(p.Form(n)->BevelLabel1->FontColor(), lime);
                QCOMPARE(p.Form(n)->BevelLblTime->FontColor(), lime);
                QCOMPARE(p.Form(n)->Color(), p.Form(1)->Color());
            }
        }
        // Once written, they are read back as they were.
        p.Config->WriteFirstStartLooks();
        p.Main.SubMenuCalendarCount[2]->trigger();
        QCOMPARE(p.Form(2)->PanelFontColor(), lime);
    }

    void sameSizeSwitchesTheCommonResize()
    {
        TProgram p;
        p.Main.SubMenuCalendarCount[2]->trigger();
        // Both months are given the same size by hand, so the numbers below do not depend on the
        // start size.
        p.Form(1)->resize(300, 300);
        p.Form(2)->resize(300, 300);
        QVERIFY(p.Main.MenuSameSize->isChecked());
        p.Main.MenuSameSize->trigger();
        QVERIFY(!p.Config->SameSize());
        // The default is the opposite of the expected value, so a key that was never written fails
        // the check.
        QCOMPARE(p.Ini().ReadBool("Calendar", "SameSize", true), false);
        p.Main.ActiveCalFormNo = 2;
        // One wheel step of -120 near the top edge of month 2 makes it a tenth larger: 300 + 30 =
        // 330. With the common size off, month 1 stays at 300.
        p.Main.HandleWheel(-120, p.Form(2)->mapToGlobal(QPoint(p.Form(2)->width() / 2, 5)));
        QCOMPARE(p.Form(2)->size(), QSize(330, 330));
        QCOMPARE(p.Form(1)->size(), QSize(300, 300));
        // Back on, with the settings dialog never opened: window 2 and its
        // back window take window 1's size at once.
        QVERIFY(!p.Config->Ui);
        p.Main.MenuSameSize->trigger();
        QVERIFY(p.Config->SameSize());
        QCOMPARE(p.Ini().ReadBool("Calendar", "SameSize", false), true);
        QCOMPARE(p.Form(2)->size(), QSize(300, 300));
        QCOMPARE(p.Main.Calendars->ABackForm[2]->size(), QSize(300, 300));
    }

    void helpAndWeatherSiteOpenTheirAddresses()
    {
        TProgram p;
        // The help file is looked for in this folder. Pointing it at the empty home lets the test
        // decide whether the file exists.
        p.Main.Folda = Home->Path();
        p.Main.MenuHelp->trigger();
        QVERIFY(p.Opened.isEmpty()); // no ReadMe.txt there: the failure message instead
        // An empty file will do, because the command opens it by its path and the test looks at
        // that path alone.
        QFile readMe(Home->Path() + "/ReadMe.txt");
        QVERIFY(readMe.open(QIODevice::WriteOnly));
        readMe.close();
        p.Main.MenuHelp->trigger();
        QCOMPARE(p.Opened, QStringList{Home->Path() + "/ReadMe.txt"});

        p.Opened.clear();
        p.Main.MenuShowWeatherSite->trigger();
        QCOMPARE(p.Opened, QStringList{"https://weather.example.jp/"});
        p.Opened.clear();
        // The address is read when the command runs, so a changed setting counts without a
        // restart.
        p.Config->WeatherURL = "https://weather.example.jp/forecast/3/16/4410/13101/";
        p.Main.MenuShowWeatherSite->trigger();
        QCOMPARE(p.Opened, QStringList{p.Config->WeatherURL});
    }

    // The help file names each command as the menu shows it, "終了(E)": the
    // "&" before a mnemonic is the toolkit's mark, which it draws as an
    // underline.
    void readMeNamesEachCommandAsTheMenuShowsIt()
    {
        TProgram p;
        QFile readMe(QString::fromStdString(FindProgramFile(p.Main.Folda.toStdString(), "ReadMe.txt")));
        QVERIFY(readMe.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readMe.readAll());
        // A mnemonic copied from the menu's source text would appear as "(&", so the help text may
        // not contain it.
        QVERIFY(!text.contains(QStringLiteral("(&")));
        for (const QAction *a : p.Main.PopupMenu1->actions()) {
            if (a->isSeparator())
                continue;
            // For example "カレンダーを整列(&A)" is looked up as "カレンダーを整列(A)". The ellipsis goes too, so
            // the help may name a command without it.
            const QString shown = QString(a->text()).remove(QLatin1Char('&')).remove(QStringLiteral("…"));
            QVERIFY2(text.contains(shown), qPrintable(shown));
        }
    }

    // Without a program to hand addresses to, the person is told that, not
    // that the site could not be reached.
    void weatherSiteWithoutAnAddressOpenerSaysSo()
    {
        test::TProgramOptions options = TProgram::StartOptions();
        options.CaptureMessages = true;
        // The plain base program is used because the one above takes no options. It does not close
        // the menu on destruction, so the last line of this test does.
        test::TProgram p(options);
        p.OpenSucceeds = false;
        const QByteArray path = qgetenv("PATH");
        // qgetenv() gives a null array for an unset variable, which lets the end of the test tell
        // "unset" from "set but empty".
        const QByteArray browser = qgetenv("BROWSER"), defaultBrowser = qgetenv("DEFAULT_BROWSER");
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        const QString bin = Home->Path() + "/bin";
        QVERIFY(QDir().mkpath(bin));
        // The path now holds a single empty folder, so the first trigger finds no xdg-open and
        // gives the first message.
        qputenv("PATH", bin.toLocal8Bit());
        p.Main.MenuShowWeatherSite->trigger();
        QFile opener(bin + "/xdg-open");
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 1\n");
        opener.close();
        // A search along PATH accepts only files that may be executed, so without this bit the
        // opener would still count as missing.
        QVERIFY(opener.setPermissions(opener.permissions() | QFile::ExeOwner));
        // Now an opener is found but opening still fails, which is the other case: the second
        // message, about the site.
        p.Main.MenuShowWeatherSite->trigger();
        // Put back before the comparison below, which leaves the function when it fails and would
        // take the changed path into the tests that follow.
        qputenv("PATH", path);
        if (!browser.isNull())
            qputenv("BROWSER", browser);
        if (!defaultBrowser.isNull())
            qputenv("DEFAULT_BROWSER", defaultBrowser);
        // Two triggers, two messages, in this order; the list also fails if either trigger says
        // anything more.
        QCOMPARE(p.Messages,
                 (QStringList{QStringLiteral("アドレスを開くプログラム (xdg-open) が見つかりませんでした。"),
                              QStringLiteral("天気予報サイトに接続できませんでした。")}));
        p.Main.PopupMenu1->hide();
    }

private:
    // Held by pointer so that init() can make a new folder for each test and cleanup() can drop it
    // before the next.
    std::unique_ptr<test::TTemporaryHome> Home;
};

} // namespace
} // namespace veltra

// Supplies main() and runs the private slots as tests. The .moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(veltra::MenuTest)
#include "menu_test.moc"
