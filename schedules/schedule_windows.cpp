#include "schedules/schedule_windows.h"

#include "app/main_form.h"
#include "schedules/hint_form.h"
#include "schedules/schedule_alarms.h"
#include "schedules/schedule_form.h"
#include "schedules/search_form.h"

namespace veltra {

TScheduleWindows::TScheduleWindows(TVeltraMainForm &mainForm) : FMainForm(mainForm)
{
    Alarms = std::make_unique<TScheduleAlarms>(mainForm);

    TWindowHub &hub = mainForm.Windows;
    hub.ShowDayPopup = [this](int calNo) { HintForm().ShowHintForm(calNo); };
    // No popup yet: nothing to hide.
    hub.DayPopupTick = [this] {
        if (FHintForm)
            FHintForm->HideTick();
    };
    hub.OpenScheduleEditor = [this](int calNo, TDateTime date, bool yearly) {
        OpenScheduleEditor(calNo, date, yearly);
    };
    hub.ScheduleEditorVisible = [this] { return FScheduleForm && FScheduleForm->isVisible(); };
    hub.OpenSearch = [this] {
        if (!FMainForm.IsStart())
            SearchScheduleForm().Open();
    };
    hub.AlarmTick = [this] { Alarms->AlarmTick(); };
}

TScheduleWindows::~TScheduleWindows()
{
    TWindowHub &hub = FMainForm.Windows;
    hub.ShowDayPopup = nullptr;
    hub.DayPopupTick = nullptr;
    hub.OpenScheduleEditor = nullptr;
    hub.ScheduleEditorVisible = nullptr;
    hub.OpenSearch = nullptr;
    hub.AlarmTick = nullptr;
}

THintForm &TScheduleWindows::HintForm()
{
    if (!FHintForm)
        FHintForm = std::make_unique<THintForm>(FMainForm);
    return *FHintForm;
}

TScheduleForm &TScheduleWindows::ScheduleForm()
{
    if (!FScheduleForm)
        FScheduleForm = std::make_unique<TScheduleForm>(FMainForm);
    return *FScheduleForm;
}

TSearchScheduleForm &TScheduleWindows::SearchScheduleForm()
{
    if (!FSearchScheduleForm)
        FSearchScheduleForm = std::make_unique<TSearchScheduleForm>(FMainForm);
    return *FSearchScheduleForm;
}

void TScheduleWindows::OpenScheduleEditor(int calNo, double date, bool yearly)
{
    if (FMainForm.IsStart() || (FScheduleForm && FScheduleForm->isVisible()))
        return;
    if (FHintForm)
        FHintForm->HideByProgram();
    ScheduleForm().Open(calNo, date, yearly);
}

} // namespace veltra
