// The schedule windows of the running program: the day popup, the editor,
// the search and the tick's alarm work, created once at start-up and wired
// to the controller's entry points.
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
    // Creates the windows (hidden) and assigns the controller's entry
    // points; the windows live until this object goes.
    explicit TScheduleWindows(TVeltraMainForm &mainForm);
    ~TScheduleWindows();

    // The openers of the editor: the popup hides first, and nothing opens
    // while the editor is already up.
    void OpenScheduleEditor(int calNo, double date, bool yearly);

    std::unique_ptr<THintForm> HintForm;
    std::unique_ptr<TScheduleForm> ScheduleForm;
    std::unique_ptr<TSearchScheduleForm> SearchScheduleForm;
    std::unique_ptr<TScheduleAlarms> Alarms;

private:
    TVeltraMainForm &FMainForm;
};

} // namespace veltra
