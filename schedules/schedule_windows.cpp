/*
 * Owns the alarm object and the schedule windows, and routes the program's calls to them. The
 * alarm object exists from the start, while the popup, editor and search are built by their
 * accessors on first use. Both alarms and search hits open a day through OpenScheduleEditor, which
 * holds the rules for when the editor may appear. Queries and ticks test the window pointers
 * directly, so they never build a window.
 */
#include "schedules/schedule_windows.h"

#include "schedules/alarm_box.h"
#include "schedules/day_popup_form.h"
#include "schedules/schedule_form.h"
#include "schedules/schedule_host.h"
#include "schedules/search_form.h"

#include <algorithm>

namespace veltra {

TScheduleWindows::TScheduleWindows(IScheduleHost &host) : FHost(host)
{
    Alarms = std::make_unique<TScheduleAlarms>(host);
    Alarms->OpenDay = [this](TDateTime day) {
        int y, m, d;
        DecodeDate(day, y, m, d);
        int calNo = FHost.WindowShowing(y, m);
        // With no calendar window on that month, the active one is used, and at least number 1.
        if (calNo == 0)
            calNo = std::max(1, FHost.ActiveCalFormNo());
        OpenScheduleEditor(calNo, day, false);
    };
}

// Defined here because the unique_ptr members need the complete window types. Alarms is declared
// first and so destroyed last, after the editor that was constructed with it.
TScheduleWindows::~TScheduleWindows() = default;

THintForm &TScheduleWindows::HintForm()
{
    if (!FHintForm) {
        FHintForm = std::make_unique<THintForm>(FHost);
        FHintForm->EditorVisible = [this] { return IsEditorVisible(); };
    }
    return *FHintForm;
}

TScheduleForm &TScheduleWindows::ScheduleForm()
{
    if (!FScheduleForm)
        FScheduleForm = std::make_unique<TScheduleForm>(FHost, *Alarms);
    return *FScheduleForm;
}

TSearchScheduleForm &TScheduleWindows::SearchScheduleForm()
{
    if (!FSearchScheduleForm) {
        FSearchScheduleForm = std::make_unique<TSearchScheduleForm>(FHost);
        FSearchScheduleForm->OpenScheduleEditor = [this](int calNo, TDateTime date, bool yearly) {
            OpenScheduleEditor(calNo, date, yearly);
        };
    }
    return *FSearchScheduleForm;
}

void TScheduleWindows::OpenScheduleEditor(int calNo, TDateTime date, bool yearly)
{
    if (FHost.IsStart() || IsEditorVisible())
        return;
    // Tests the pointer rather than calling HintForm(), which would build a popup just to hide it.
    if (FHintForm)
        FHintForm->HideByProgram();
    ScheduleForm().Open(calNo, date, yearly);
}

bool TScheduleWindows::IsEditorVisible() const
{
    return FScheduleForm && FScheduleForm->isVisible();
}

void TScheduleWindows::KeepEditorDraft()
{
    if (FScheduleForm)
        FScheduleForm->KeepDraft();
}

void TScheduleWindows::ShowDayPopup(int calNo)
{
    HintForm().ShowHintForm(calNo);
}

void TScheduleWindows::DayPopupTick()
{
    if (FHintForm)
        FHintForm->HideTick();
}

QPoint TScheduleWindows::DayPopupPointer() const
{
    return FHintForm ? FHintForm->OldMousePos : QPoint();
}

void TScheduleWindows::OpenSearch()
{
    if (!FHost.IsStart())
        SearchScheduleForm().Open();
}

void TScheduleWindows::AlarmTick()
{
    Alarms->AlarmTick();
}

bool TScheduleWindows::IsBlinkDay(TDateTime date, bool &inverted) const
{
    return Alarms->Blink.IsBlinkDay(date, inverted);
}

void TScheduleWindows::StopBlink()
{
    Alarms->StopBlink();
}

} // namespace veltra
