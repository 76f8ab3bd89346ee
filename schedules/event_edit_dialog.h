// Another program's event as the editor changes it: its title, time, all-day
// and description, and for a recurring event whether only this occurrence
// changes or the whole series.
#pragma once

#include "schedules/icalendar.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

namespace veltra {

class TEventEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEventEditDialog(const TEventOccurrence &occurrence, QWidget *parent = nullptr);

    // What the fields say now, as an edit of the occurrence; fields left as
    // they were are not part of it, so the event keeps its own text there.
    TEventEdit Edit() const;

    QLineEdit *EditSummary = nullptr;
    QCheckBox *CheckBoxAllDay = nullptr;
    QDateTimeEdit *EditStart = nullptr, *EditEnd = nullptr;
    QPlainTextEdit *MemoDescription = nullptr;
    QComboBox *ComboBoxScope = nullptr; // only for a recurring event

private:
    TEventOccurrence FOccurrence;
};

// Asks with the editor's words how much of a recurring event goes: this
// occurrence (true), the whole series (false), or nothing.
std::optional<bool> AskDeleteOnlyThisOccurrence(QWidget *parent, const TEventOccurrence &occurrence);

} // namespace veltra
