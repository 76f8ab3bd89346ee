// The schedule windows of the running program: the day popup, the editor,
// the search and the tick's alarm work. They ask the rest of the program
// through the small interfaces they are given and tell it what happened
// through their signals. Each window is built the first time it is needed:
// most of the day the calendar only sits on the desktop.
#pragma once

#include "platform/date_time.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

namespace veltra {

class IClock;
class IDaySource;
class IMonthChoice;
class IMonthGeometry;
class IProgramShell;
class THintForm;
class TDayEvents;
class TScheduleForm;
class TSearchScheduleForm;
class TSettingsStore;
class TScheduleAlarms;

class TScheduleWindows : public QObject {
    Q_OBJECT
public:
    TScheduleWindows(IDaySource &days, IMonthGeometry &months, IMonthChoice &choice, IProgramShell &shell,
                     IClock &clock, const TSettingsStore &settings);
    ~TScheduleWindows() override;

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
    // The store changed under the alarms (a sync, an import, another
    // program): today's and tomorrow's lines are read again.
    void RefreshDayLists();

    // The windows, built on first use.
    THintForm &HintForm();
    TScheduleForm &ScheduleForm();
    TSearchScheduleForm &SearchScheduleForm();

    std::unique_ptr<TScheduleAlarms> Alarms;
    // Other programs' events, which the editor lists and changes; none in a
    // program without them.
    void SetEvents(TDayEvents *events);

signals:
    // The editor stored an entry.
    void SchedulesSaved();
    void EditorVisibilityChanged(bool visible);
    // The editor opened a day (the speech may say it).
    void EditorOpened(veltra::TDateTime date, bool yearly, const QString &editorText);
    // The editor found its entry's file changed by another program.
    void OutsideChangeFound();
    void DayPopupShown(QPoint pointer);
    void BlinkChanged(bool doing, veltra::TDateTime day, bool inverted);

private:
    IDaySource &FDays;
    IMonthGeometry &FMonths;
    IMonthChoice &FChoice;
    IProgramShell &FShell;
    IClock &FClock;
    const TSettingsStore &FSettings;
    std::unique_ptr<THintForm> FHintForm;
    std::unique_ptr<TScheduleForm> FScheduleForm;
    std::unique_ptr<TSearchScheduleForm> FSearchScheduleForm;
    TDayEvents *FEvents = nullptr;
};

} // namespace veltra
