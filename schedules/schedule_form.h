// The schedule editor: the text, mark, colour and holiday of one day, or the
// every-year entry of its month and day.
#pragma once

#include "model/day_event.h"
#include "platform/date_time.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace veltra {

class IDaySource;
class IMonthChoice;
class IMonthGeometry;
class IProgramShell;
class TDayEvents;
class TScheduleAlarms;
struct TEventEdit;
class TSettingsStore;

class TScheduleForm : public QDialog {
    Q_OBJECT
public:
    TScheduleForm(IDaySource &days, IMonthGeometry &months, IMonthChoice &choice, IProgramShell &shell,
                  const TSettingsStore &settings, TScheduleAlarms &alarms);

    // Fills the editor for `date` and shows it above the calendars, in the
    // middle of calendar `calNo`'s screen.
    void Open(int calNo, TDateTime date, bool yearly);
    void FormInit();
    // Stores the whole entry. A failure is told to the person and the text
    // stays in the editor, still counting as unsaved.
    bool BtnSaveScheduleClick();
    void PanelDayBackColorClick();

    // The program is ending: unsaved text becomes the entry's draft, offered
    // when the entry is next opened, and the editor closes without asking.
    void KeepDraft();

    // The editor's text with CR LF line breaks, as the store takes it.
    QString MemoText() const;

    // Other programs' events, listed under the day's text of a dated entry.
    void SetEvents(TDayEvents *events) { FEvents = events; }
    // The events' days were worked out again.
    void RefreshEvents() { FillEvents(); }
    // The listed event's edit (its own dialog) and deletion (asked first).
    void BtnEditEventClick();
    void BtnDeleteEventClick();

    // The day being edited and the month window it was opened over.
    TDateTime TempScheduleDate = 0;
    int ScheduleFormNo = 0;
    bool IsAllways = false;
    bool IsScheduleSaved = true;

    QPlainTextEdit *MemoSchedule = nullptr;
    QPushButton *BtnSaveSchedule = nullptr;
    QCheckBox *CheckBoxIsHoliday = nullptr;
    QCheckBox *CheckBoxDayBackColor = nullptr;
    QPushButton *PanelDayBackColor = nullptr;
    QGroupBox *RadioGroupMark = nullptr;
    QButtonGroup *MarkButtons = nullptr;
    QListWidget *ListEvents = nullptr;
    QPushButton *BtnEditEvent = nullptr, *BtnDeleteEvent = nullptr;

    // Seams for the dialogs the editor opens; tests answer them.
    std::function<std::optional<QColor>(const QColor &initial)> PickColor;
    std::function<bool()> AskSaveOnClose;
    std::function<bool()> AskRestoreDraft;
    std::function<bool(const QString &address)> OpenAddress;
    // The event's edit as the person gave it, or none when cancelled.
    std::function<std::optional<TEventEdit>(const TEventOccurrence &occurrence)> AskEventEdit;
    // Of a deletion: only this occurrence (true), all of it (false), or none.
    std::function<std::optional<bool>(const TEventOccurrence &occurrence)> AskEventDelete;

signals:
    // Filled for a day and about to show: the day's summary may be spoken,
    // with the text as the editor shows it, in its mode.
    void Opened(veltra::TDateTime date, bool yearly, const QString &editorText);
    // An entry was stored.
    void Saved();
    // The entry's file changed since the editor opened it: the store is to
    // take in what the files hold now before the save goes on.
    void OutsideChangeFound();
    void VisibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OfferDraft();
    void SetSwatch(int colour);
    int WindowColor() const;
    void CheckBoxIsHolidayClick(bool checked);
    void CheckBoxDayBackColorClick(bool checked);
    void RadioGroupMarkClick();
    void MemoScheduleDblClick();
    void RepaintCalendar();
    void FillEvents();
    void ApplyEventEdit(const TEventEdit &edit);

    IDaySource &FDays;
    IMonthGeometry &FMonths;
    IMonthChoice &FChoice;
    IProgramShell &FShell;
    const TSettingsStore &FSettings;
    TScheduleAlarms &FAlarms;
    TDayEvents *FEvents = nullptr;
    std::vector<TEventOccurrence> FListed;
    bool CheckBoxDayBackColorChangedByProc = false;
    bool CheckBoxIsHolidayChangedByProc = false;
    int FSwatch = 0xFFFFFF;
    QColor FLastPicked = Qt::white;
    // The entry's file as it was when the editor opened or last saved it.
    std::string FOpenedDiskText;
};

} // namespace veltra
