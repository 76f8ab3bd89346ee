// The popup menu's openers and the commands that are not about a month's
// opacity. The rules live in popup_menu.*; here they meet the items and
// windows.
#include "app/main_form.h"

#include "calendar_window/calendar_windows.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/open_address.h"
#include "platform/program_files.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_store.h"
#include "settings/config_keys.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cmath>
#include <ctime>

namespace veltra {
namespace {

void Apply(QAction *item, const TMenuItemState &state)
{
    if (state.Caption)
        item->setText(QString::fromStdString(*state.Caption));
    if (state.Enabled)
        item->setEnabled(*state.Enabled);
    // A QAction shows a mark only when it is checkable, so that comes first. setChecked emits
    // toggled but not triggered, unlike a click.
    if (state.Checked) {
        item->setCheckable(true);
        item->setChecked(*state.Checked);
    }
}

} // namespace

// Must run before the popup appears: besides the items it sets the day and calendar numbers that
// the commands read when one is clicked.
void TVeltraMainForm::ApplyMenuPreparation(const TMenuPreparation &prep)
{
    Apply(MenuWhatDay, prep.WhatDay);
    Apply(MenuEditSchedule, prep.EditSchedule);
    Apply(MenuTransparentColor, prep.TransparentColor);
    Apply(MenuNoTransparentColor, prep.NoTransparentColor);
    Apply(MenuShowTime, prep.ShowTime);
    if (prep.ActiveCalFormNo)
        ActiveCalFormNo = *prep.ActiveCalFormNo;
    if (prep.ScheduleFormNo)
        ScheduleFormNo = *prep.ScheduleFormNo;
    if (prep.TempScheduleDate)
        TempScheduleDate = *prep.TempScheduleDate;
    // Last, so that an editor item with nothing behind it ends up grey even when the preparation
    // has just enabled it.
    EnableWindowItems();
}

// Asks at each opening whether the request signals have a listener, since TProgramCore connects
// them only in Assemble. The editor item is only switched off here, never on: whether it is
// otherwise enabled comes from the preparation.
void TVeltraMainForm::EnableWindowItems()
{
    // A window that is not part of the program yet: its item says so by
    // being grey rather than by doing nothing.
    if (!Answered(&TVeltraMainForm::ScheduleEditorRequested))
        MenuEditSchedule->setEnabled(false);
    MenuShowConfig->setEnabled(Answered(&TVeltraMainForm::ConfigDialogRequested));
    MenuSearchSchedule->setEnabled(Answered(&TVeltraMainForm::SearchRequested));
    MenuVersion->setEnabled(Answered(&TVeltraMainForm::VersionRequested));
    MenuShowCalendar->setEnabled(TrayIcon1 != nullptr);
}

void TVeltraMainForm::ShowTrayPopup(const QPoint &globalPos)
{
    ApplyMenuPreparation(PrepareMenu(TMenuOpener::Tray, {}));
    PopupMenu1->popup(globalPos);
}

void TVeltraMainForm::TrayIconLeftClick()
{
    if (Calendars->Shown())
        return;
    // The click came past the menu item, so its mark is set by hand and its handler called
    // directly.
    MenuShowCalendar->setChecked(true);
    MenuShowCalendarClick();
}

void TVeltraMainForm::ShowHeaderPopup(TplCalendarForm *form, const QPoint &globalPos)
{
    // A header stands over no day, so year, month, day and alpha keep their zeros. The form's Tag
    // is its calendar number and indexes the opacity array.
    TMenuPlace place;
    place.CalNo = form->Tag;
    place.Transparent = Calendars->Opacity.IsCalFormTransparent[form->Tag];
    place.ShowTimeCalendarNo = ShowTimeCalendarNo;
    ApplyMenuPreparation(PrepareMenu(TMenuOpener::Header, place));
    PopupMenu1->popup(globalPos);
}

void TVeltraMainForm::ShowGridPopup(int n, const QPoint &globalPos)
{
    TplCalendarForm *f = Calendars->Form(n);
    if (!f)
        return;
    TMenuPlace place;
    place.CalNo = n;
    place.Year = f->Calendar->Year();
    place.Month = f->Calendar->Month();
    // The cursor comes in screen coordinates, while DayAtPoint expects the calendar widget's own,
    // hence the mapping.
    place.Day = f->Calendar->DayAtPoint(f->Calendar->mapFromGlobal(globalPos));
    place.Transparent = Calendars->Opacity.IsCalFormTransparent[n];
    place.CurrentAlpha = Calendars->Opacity.CurrentCalFormAlphaBlendValue[n];
    place.ShowTimeCalendarNo = ShowTimeCalendarNo;
    ApplyMenuPreparation(PrepareMenu(TMenuOpener::Grid, place));
    PopupMenu1->popup(globalPos);
}

void TVeltraMainForm::MenuEditScheduleClick()
{
    // The initial date 0 fails the test, so nothing is asked for until an opening has supplied a
    // day. Shift is read at the moment of the click and asks for the every-year entry.
    if (TempScheduleDate >= 1)
        emit ScheduleEditorRequested(ScheduleFormNo, TempScheduleDate, Keys.IsKeyDown(TKey::Shift));
}

void TVeltraMainForm::MenuShowConfigClick()
{
    emit ConfigDialogRequested();
}

void TVeltraMainForm::MenuSearchScheduleClick()
{
    emit SearchRequested();
}

void TVeltraMainForm::MenuVersionClick()
{
    emit VersionRequested();
}

// With true the setting is flipped and applied first; with false the value in force is only
// written to the file.
void TVeltraMainForm::MenuSameSizeClick(bool fromMenuItem)
{
    if (FIsStart)
        return;
    // The windows, the dialog's box and size fields once it exists, and the
    // item's check mark follow the setting.
    if (fromMenuItem) {
        TVeltraSettings s = Settings.Current();
        s.Looks.SameSize = !s.Looks.SameSize;
        Settings.Apply(s, kLooksPart);
    }
    // The setting is already in force here, so a failed write costs a message and leaves the new
    // value valid for this run.
    try {
        TIniFile ini(Settings.ConfigIniFile());
        Write(ini, kCalendarSameSize, Settings.Current().Looks.SameSize);
    } catch (const std::exception &e) {
        ShowMessage(QString::fromStdString(e.what()));
    }
}

void TVeltraMainForm::MenuCalendarCountItemClick(int count)
{
    // The array has 13 places and counts run from 1 to 12. The range is tested first, so a count
    // of 13 never reaches the index.
    if (count < 1 || count > 12 || !SubMenuCalendarCount[count])
        return;
    if (FIsStart) {
        // The radio group already moved its mark; put it back on what is shown.
        if (QAction *shown = SubMenuCalendarCount[Settings.Current().Months.Count])
            shown->setChecked(true);
        return;
    }
    SubMenuCalendarCount[count]->setChecked(true);
    emit CalendarCountChosen(count);
}

void TVeltraMainForm::MenuArrangeClick()
{
    if (FIsStart)
        return;
    Calendars->ArrangeWindows();
}

// Qt has already switched the item's mark when a click gets here, so isChecked tells what is
// wanted, not what is shown.
void TVeltraMainForm::MenuShowTimeClick()
{
    const int n = ActiveCalFormNo;
    if (FIsStart || n < 1 || n > Calendars->Count || !Calendars->CalForm[n]) {
        // Undoes the click's mark. The test for n >= 1 matters with no active calendar: n and
        // ShowTimeCalendarNo can then both be 0 and would compare as equal, marking the item with
        // no clock shown.
        MenuShowTime->setChecked(ShowTimeCalendarNo == n && n >= 1);
        return;
    }
    TplCalendarForm *f = Calendars->CalForm[n];
    if (MenuShowTime->isChecked()) {
        const int old = ShowTimeCalendarNo;
        if (old >= 2 && old <= Calendars->Count && Calendars->CalForm[old])
            Calendars->CalForm[old]->BevelLblTime->hide();
        // The label gets its text before it is shown, so the time is right at once and not only
        // from the next tick.
        f->PlaceClockLabel(TimeText());
        f->BevelLblTime->show();
        ShowTimeCalendarNo = n;
    } else {
        f->BevelLblTime->hide();
        ShowTimeCalendarNo = 0;
    }
    Calendars->ChangeCalendarPanelCaption();
    try {
        TIniFile ini(Settings.ConfigIniFile());
        Write(ini, kShowTimeCalendarNo, ShowTimeCalendarNo);
    } catch (const std::exception &e) {
        ShowMessage(QString::fromStdString(e.what()));
    }
}

void TVeltraMainForm::MenuWhatDayClick()
{
    if (TempScheduleDate < 1)
        return;
    std::string base = DefaultOf(kWhatDayArticleBase);
    if (QFileInfo::exists(QString::fromStdString(Settings.ConfigIniFile())))
        base = Read(TIniFile(Settings.ConfigIniFile()), kWhatDayArticleBase);
    const std::string address = WhatDayAddress(base, MonthOf(TempScheduleDate), DayOf(TempScheduleDate));
    // Calling an empty std::function would throw, so a missing opener is tested first and ends in
    // the same message as a failed one.
    if (!OpenAddress || !OpenAddress(QString::fromStdString(address)))
        ShowMessage(QStringLiteral("この日何の日の表示に失敗しました。"));
}

void TVeltraMainForm::MenuShowWeatherSiteClick()
{
    emit WeatherSiteRequested();
}

void TVeltraMainForm::MenuHelpClick()
{
    const QString path = QString::fromStdString(FindProgramFile(Folda.toStdString(), "ReadMe.txt"));
    // The desktop's opener starts its program and reports success before
    // that program finds the file missing.
    if (!QFileInfo(path).isFile() || !OpenFile || !OpenFile(path))
        ShowMessage(QStringLiteral("使い方の表示に失敗しました。"));
}

} // namespace veltra

namespace veltra {

void TVeltraMainForm::MenuExportSchedulesClick()
{
    if (!ScheduleStore)
        return;
    const QString file = PickScheduleFile
                             ? PickScheduleFile(true)
                             : QFileDialog::getSaveFileName(nullptr, QStringLiteral("予定の書き出し"),
                                                            QDir::homePath() + QStringLiteral("/schedules.ics"),
                                                            QStringLiteral("iCalendar (*.ics)"));
    if (file.isEmpty())
        return;
    try {
        const TIniFile ini(ConfigIniPath(DataFolda.toStdString()));
        // The whole text is made before the write begins, so an exception from ExportIcs leaves
        // the chosen file as it was.
        WriteFileAtomically(file.toStdString(),
                            ExportIcs(*ScheduleStore, Read(ini, kScheduleAlarmTime), std::time(nullptr)));
    } catch (const std::exception &e) {
        ReportWriteError(e);
    }
}

void TVeltraMainForm::MenuImportSchedulesClick()
{
    // FImporting stays true until FinishImport runs, so a click in between is dropped.
    if (!ScheduleStore || FImporting)
        return;
    const QString file = PickScheduleFile
                             ? PickScheduleFile(false)
                             : QFileDialog::getOpenFileName(nullptr, QStringLiteral("予定の読み込み"), QDir::homePath(),
                                                            QStringLiteral("iCalendar (*.ics);;すべてのファイル (*)"));
    if (file.isEmpty())
        return;
    // The last worker is done but still joinable, and assigning over a joinable std::thread ends
    // the program. The wait is short, since posting FinishImport was that worker's last act.
    if (FImportWorker.joinable())
        FImportWorker.join();
    FImporting = true;
    // Reading and splitting cost what the file makes them cost, up to the
    // budget's deadline: never on the interface thread.
    FImportWorker = std::thread([this, file] {
        std::string text;
        int error = 0;
        const TReadStatus status = ReadFileBounded(file.toStdString(), text, kMaxFileBytes, &error);
        std::shared_ptr<const TIcsSplit> split;
        QString failure;
        bool critical = false;
        if (status != TReadStatus::Ok) {
            // Turns the status into an errno value, so a missing file (ENOENT), one over
            // kMaxFileBytes (EFBIG) and a failed read (its own error) all get their message
            // through TFileError.
            const TFileError e(status == TReadStatus::Missing    ? ENOENT
                               : status == TReadStatus::TooLarge ? EFBIG
                                                                 : error,
                               file.toStdString());
            failure = QString::fromStdString(e.what());
            critical = true;
        } else {
            // An exception leaving a thread's function would end the program, so failures are
            // carried over as text. A split that is still null is what tells FinishImport of one.
            try {
                split = std::make_shared<const TIcsSplit>(SplitIcs(text, TIcsImportOptions{}.Budget));
            } catch (const TIcsError &e) {
                failure = file + QStringLiteral(": ") + QString::fromStdString(e.what());
                critical = true;
            } catch (const std::exception &e) {
                failure = QString::fromStdString(e.what());
            }
        }
        // Queued, so FinishImport runs from the event loop of this object's thread, where windows
        // may be touched. Qt drops the call if the object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, file, split, failure, critical] { FinishImport(file, split, failure, critical); },
            Qt::QueuedConnection);
    });
}

void TVeltraMainForm::FinishImport(const QString &file, const std::shared_ptr<const TIcsSplit> &split,
                                   const QString &failure, bool critical)
{
    // Cleared before any return, so a failed import does not block the next one.
    FImporting = false;
    if (!split) {
        ShowMessageBox(failure, critical ? TMessageKind::Critical : TMessageKind::Information);
        return;
    }
    try {
        // The terminal tool may have saved since the start: merge with the
        // files as they are now, not with what was read then.
        const std::string data = DataFolda.toStdString();
        ScheduleStore->Load(TIniFile(ConfigIniPath(data)));
        // This store is the import's own; TDayEvents rereads the folder when StoreChanged is
        // emitted below.
        TEventStore events(data);
        events.Load();
        const TIcsImportReport report = ImportIcs(*split, *ScheduleStore, events, TIcsImportOptions{});
        // An imported time today has to raise its alarm like one typed in.
        emit StoreChanged(TChangedDays{{}, {}, true});
        Calendars->RepaintCalendars();
        ShowMessageBox(QString::fromStdString(ImportReportText(report)));
    } catch (const TIcsError &e) {
        ShowMessageBox(file + QStringLiteral(": ") + QString::fromStdString(e.what()), TMessageKind::Critical);
    } catch (const std::exception &e) {
        ReportWriteError(e);
        // The stores may have been reloaded or partly filled before the exception, so the months
        // are redrawn here too.
        Calendars->RepaintCalendars();
    }
}

} // namespace veltra
