// The schedule windows of the running program: the day popup, the editor,
// the search and the tick's alarm work, reaching the rest of the program
// through the host. Each window is built the first time it is needed: most
// of the day the calendar only sits on the desktop.
#pragma once

#include "platform/date_time.h"

#include <QPoint>

#include <memory>

namespace veltra {

class IScheduleHost;
class THintForm;
class TScheduleForm;
class TSearchScheduleForm;
class TScheduleAlarms;

class TScheduleWindows {
public:
    explicit TScheduleWindows(IScheduleHost &host);
    ~TScheduleWindows();

    // The entry points the program calls.
    // The openers of the editor: the popup hides first, and nothing opens
    // while the editor is already up.
    void OpenScheduleEditor(int calNo, TDateTime date, bool yearly);
    bool IsEditorVisible() const;
    // At the program's end: the editor keeps unsaved text as a draft.
    void KeepEditorDraft();
    void ShowDayPopup(int calNo);
    // The popup's hide rule, run by the tick; no popup yet, nothing to hide.
    void DayPopupTick();
    // Where the popup last appeared; the origin before it ever did.
    QPoint DayPopupPointer() const;
    void OpenSearch();
    void AlarmTick();
    bool IsBlinkDay(TDateTime date, bool &inverted) const;
    // The one stop of a blink, for the settings dialog too.
    void StopBlink();

    // The windows, built on first use.
    THintForm &HintForm();
    TScheduleForm &ScheduleForm();
    TSearchScheduleForm &SearchScheduleForm();

    std::unique_ptr<TScheduleAlarms> Alarms;

private:
    IScheduleHost &FHost;
    std::unique_ptr<THintForm> FHintForm;
    std::unique_ptr<TScheduleForm> FScheduleForm;
    std::unique_ptr<TSearchScheduleForm> FSearchScheduleForm;
};

} // namespace veltra
