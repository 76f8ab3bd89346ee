/*
 * Owns the schedule windows and joins them to the rest of the program. The getters build a window
 * on first call and connect its signals to this object, so others can listen here before any
 * window exists. Methods that only ask or tidy up test the pointers instead, so they never build a
 * window. The alarms are different: they exist from the constructor on, and the tick methods use
 * them without a check.
 */
#include "schedules/schedule_windows.h"

#include "schedules/alarm_box.h"
#include "schedules/day_popup_form.h"
#include "schedules/schedule_form.h"
#include "model/month_geometry.h"
#include "model/program_shell.h"
#include "schedules/search_form.h"

#include <algorithm>

namespace veltra {

TScheduleWindows::TScheduleWindows(IDaySource &days, IMonthGeometry &months, IMonthChoice &choice, IProgramShell &shell,
                                   IClock &clock, const TSettingsStore &settings)
    : FDays(days), FMonths(months), FChoice(choice), FShell(shell), FClock(clock), FSettings(settings)
{
    Alarms = std::make_unique<TScheduleAlarms>(days, months, shell, clock, settings);
    // An alarm's day opens over the window showing its month. With none, the active window's
    // number is used, raised to at least 1, so an active number of 0 becomes 1.
    Alarms->OpenDay = [this](TDateTime day) {
        int y, m, d;
        DecodeDate(day, y, m, d);
        int calNo = FMonths.WindowShowing(y, m);
        if (calNo == 0)
            calNo = std::max(1, FChoice.ActiveWindowNo());
        OpenScheduleEditor(calNo, day, false);
    };
    connect(Alarms.get(), &TScheduleAlarms::BlinkChanged, this, &TScheduleWindows::BlinkChanged);
}

// Defined here because the header only declares the window types, and unique_ptr needs them
// complete to delete them. Members go in reverse order of declaration, so the editor, which was
// given *Alarms, is destroyed before the alarms.
TScheduleWindows::~TScheduleWindows() = default;

THintForm &TScheduleWindows::HintForm()
{
    if (!FHintForm) {
        FHintForm = std::make_unique<THintForm>(FDays, FMonths, FClock);
        // Asked anew at each call, and answering does not build the editor.
        FHintForm->EditorVisible = [this] { return IsEditorVisible(); };
        connect(FHintForm.get(), &THintForm::Shown, this, &TScheduleWindows::DayPopupShown);
    }
    return *FHintForm;
}

TScheduleForm &TScheduleWindows::ScheduleForm()
{
    if (!FScheduleForm) {
        FScheduleForm = std::make_unique<TScheduleForm>(FDays, FMonths, FChoice, FShell, FSettings, *Alarms);
        TScheduleForm *form = FScheduleForm.get();
        // Hands over events that were set before the editor was built; they may still be null.
        form->SetEvents(FEvents);
        connect(form, &TScheduleForm::Saved, this, &TScheduleWindows::SchedulesSaved);
        connect(form, &TScheduleForm::VisibilityChanged, this, &TScheduleWindows::EditorVisibilityChanged);
        connect(form, &TScheduleForm::Opened, this, &TScheduleWindows::EditorOpened);
        connect(form, &TScheduleForm::OutsideChangeFound, this, &TScheduleWindows::OutsideChangeFound);
    }
    return *FScheduleForm;
}

void TScheduleWindows::SetEvents(TDayEvents *events)
{
    // Kept even without an editor, since ScheduleForm() passes it on when it builds one.
    FEvents = events;
    if (FScheduleForm)
        FScheduleForm->SetEvents(events);
}

TSearchScheduleForm &TScheduleWindows::SearchScheduleForm()
{
    if (!FSearchScheduleForm) {
        FSearchScheduleForm = std::make_unique<TSearchScheduleForm>(FDays, FMonths, FChoice, FClock);
        // A chosen hit takes the same route as other openers, so the checks in OpenScheduleEditor
        // hold for it too.
        connect(FSearchScheduleForm.get(), &TSearchScheduleForm::HitOpened, this,
                &TScheduleWindows::OpenScheduleEditor);
    }
    return *FSearchScheduleForm;
}

void TScheduleWindows::OpenScheduleEditor(int calNo, TDateTime date, bool yearly)
{
    // Tested before the popup is touched: when no editor may open, the popup stays as it is.
    if (FShell.IsStart() || IsEditorVisible())
        return;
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
    if (!FShell.IsStart())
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

void TScheduleWindows::RefreshDayLists()
{
    // A hidden editor is left alone, but the alarms reread their lists in either case.
    if (FScheduleForm && FScheduleForm->isVisible())
        FScheduleForm->RefreshEvents();
    Alarms->RefreshDayLists();
}

} // namespace veltra
