// Entry points to the windows that other parts of the program own. The menu,
// the grids and the tick reach the schedule editor, the day popup, the
// settings dialog, the search, the version window, the forecast and the
// speech only through these, so each window can be wired in by itself: an
// empty entry point means its window does not exist yet, and a menu item
// that would open it stays disabled.
#pragma once

#include "platform/date_time.h"

#include <QImage>
#include <QPoint>

#include <functional>

namespace veltra {

struct TWindowHub {
    // The schedule editor for `date`, stacked above calendar `calNo`;
    // `yearly` opens the every-year entry (Shift held at the click).
    std::function<void(int calNo, TDateTime date, bool yearly)> OpenScheduleEditor;
    // Most input handlers do nothing while the editor is open.
    std::function<bool()> ScheduleEditorVisible;
    // The program is ending: unsaved editor text is kept as a draft and the
    // editor closes without its question.
    std::function<void()> KeepEditorDraft;
    // The day popup for the day under the cursor in calendar `calNo`.
    std::function<void(int calNo)> ShowDayPopup;
    // Where the day popup last appeared, for the month windows' rest test.
    std::function<QPoint()> DayPopupPointer;
    // The blinking day before a scheduled time, and its phase.
    std::function<bool(TDateTime date, bool &inverted)> IsBlinkDay;
    // Ends a running blink (the settings dialog's blink options).
    std::function<void()> StopScheduleBlink;
    // The forecast picture of day `index` (0..9) of the forecast, 47 x 30;
    // a null image when there is none.
    std::function<QImage(int index)> WeatherPicture;
    // Speaks the summary of a day when the person has speech switched on,
    // with the editor's mode and its text as shown.
    std::function<void(TDateTime date, bool yearly, const QString &editorText)> SpeakDay;
    // The settings dialog, the search window and the version window.
    std::function<void()> OpenConfigDialog;
    std::function<void()> OpenSearch;
    std::function<void()> OpenVersion;

    // Steps of the one-second tick, in the order the tick runs them.
    std::function<void()> DayPopupTick; // the popup's hide rule
    std::function<void()> WeatherTick;  // the forecast schedule
    std::function<void()> AlarmTick;    // blink step and both alarm checks
    std::function<void()> SyncTick;     // the CalDAV sync's schedule

    // CalDAV sync: a save or an import asks for a sync; the settings dialog
    // hands over a password; a sync that changed the store has the alarm
    // lists read again.
    std::function<void()> SchedulesSaved;
    std::function<void(const std::string &address, const std::string &user, const std::string &password)>
        StoreCalDavPassword;
    std::function<void()> RefreshScheduleLists;
};

} // namespace veltra
