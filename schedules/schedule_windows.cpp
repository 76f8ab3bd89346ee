#include "schedules/schedule_windows.h"

#include "app/main_form.h"
#include "schedules/hint_form.h"
#include "schedules/schedule_alarms.h"
#include "schedules/schedule_form.h"
#include "schedules/search_form.h"

namespace veltra {

TScheduleWindows::TScheduleWindows(TVeltraMainForm &mainForm) : FMainForm(mainForm)
{
    HintForm = std::make_unique<THintForm>(mainForm);
    ScheduleForm = std::make_unique<TScheduleForm>(mainForm);
    SearchScheduleForm = std::make_unique<TSearchScheduleForm>(mainForm);
    Alarms = std::make_unique<TScheduleAlarms>(mainForm);

    TWindowHub &hub = mainForm.Windows;
    hub.ShowDayPopup = [this](int calNo) { HintForm->ShowHintForm(calNo); };
    hub.DayPopupTick = [this] { HintForm->HideTick(); };
    hub.OpenScheduleEditor = [this](int calNo, TDateTime date, bool yearly) {
        OpenScheduleEditor(calNo, date, yearly);
    };
    hub.ScheduleEditorVisible = [this] { return ScheduleForm->isVisible(); };
    hub.OpenSearch = [this] {
        if (!FMainForm.IsStart())
            SearchScheduleForm->Open();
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

void TScheduleWindows::OpenScheduleEditor(int calNo, double date, bool yearly)
{
    if (FMainForm.IsStart() || ScheduleForm->isVisible())
        return;
    HintForm->HideByProgram();
    ScheduleForm->Open(calNo, date, yearly);
}

} // namespace veltra
