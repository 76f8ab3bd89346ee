// The schedule windows of the running program: the day popup, the editor,
// the search and the tick's alarm work, wired to the controller's entry
// points. Each window is built the first time it is needed: most of the day
// the calendar only sits on the desktop.
#pragma once

#include <memory>

namespace veltra {

class TVeltraMainForm;
class THintForm;
class TScheduleForm;
class TSearchScheduleForm;
class TScheduleAlarms;

class TScheduleWindows {
public:
    // Assigns the controller's entry points; the windows, once built, live
    // until this object goes.
    explicit TScheduleWindows(TVeltraMainForm &mainForm);
    ~TScheduleWindows();

    // The openers of the editor: the popup hides first, and nothing opens
    // while the editor is already up.
    void OpenScheduleEditor(int calNo, double date, bool yearly);

    // The windows, built on first use.
    THintForm &HintForm();
    TScheduleForm &ScheduleForm();
    TSearchScheduleForm &SearchScheduleForm();

    std::unique_ptr<TScheduleAlarms> Alarms;

private:
    TVeltraMainForm &FMainForm;
    std::unique_ptr<THintForm> FHintForm;
    std::unique_ptr<TScheduleForm> FScheduleForm;
    std::unique_ptr<TSearchScheduleForm> FSearchScheduleForm;
};

} // namespace veltra
