/*
 * Shows one event in a form and reads back only what differs from it. The constructor fills the
 * fields from an occurrence and keeps a copy; Edit compares the fields with that copy and sets
 * just the changed members of a TEventEdit. Times pass through ToQDateTime and FromQDateTime,
 * between day numbers and whole minutes. A separate question box settles a deletion, with a third
 * outcome for backing out.
 */
#include "schedules/event_edit_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace veltra {
namespace {

QDateTime ToQDateTime(TDateTime t)
{
    int y, m, d;
    DecodeDate(t, y, m, d);
    // The fraction counts as minutes: 0.75 * 1440 = 1080, which is 18:00. Rounding keeps a
    // fraction stored slightly low from losing a minute.
    const int minutes = static_cast<int>(std::lround((t - std::floor(t)) * 1440));
    return QDateTime(QDate(y, m, d), QTime(0, 0).addSecs(minutes * 60));
}

TDateTime FromQDateTime(const QDateTime &t)
{
    const QTime time = t.time();
    // 18:00 gives 1080 / 1440.0 = 0.75. The divisor must be a double, as integer division would
    // make every time of day 0.
    return EncodeDate(t.date().year(), t.date().month(), t.date().day()) + (time.hour() * 60 + time.minute()) / 1440.0;
}

} // namespace

TEventEditDialog::TEventEditDialog(const TEventOccurrence &occurrence, QWidget *parent)
    : QDialog(parent), FOccurrence(occurrence)
{
    setWindowTitle(QStringLiteral("ほかのソフトの予定"));
    // The widgets end up as children of the dialog, so Qt deletes them with it and the raw
    // pointers need no delete.
    auto *form = new QFormLayout(this);
    EditSummary = new QLineEdit(QString::fromStdString(occurrence.Summary), this);
    form->addRow(QStringLiteral("件名"), EditSummary);
    CheckBoxAllDay = new QCheckBox(QStringLiteral("終日"), this);
    CheckBoxAllDay->setChecked(occurrence.AllDay);
    form->addRow(QString(), CheckBoxAllDay);
    EditStart = new QDateTimeEdit(ToQDateTime(occurrence.Start), this);
    EditEnd = new QDateTimeEdit(ToQDateTime(occurrence.End), this);
    for (QDateTimeEdit *e : {EditStart, EditEnd})
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
    form->addRow(QStringLiteral("開始"), EditStart);
    form->addRow(QStringLiteral("終了"), EditEnd);
    MemoDescription = new QPlainTextEdit(this);
    MemoDescription->setPlainText(QString::fromStdString(occurrence.Description));
    form->addRow(QStringLiteral("説明"), MemoDescription);
    // ComboBoxScope stays null for an event that does not recur, so test it before use. The order
    // of the items matters: Edit reads index 0 as this occurrence only.
    if (occurrence.Recurring) {
        ComboBoxScope = new QComboBox(this);
        ComboBoxScope->addItems({QStringLiteral("この回だけ"), QStringLiteral("すべての回")});
        form->addRow(QStringLiteral("変更する回"), ComboBoxScope);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

TEventEdit TEventEditDialog::Edit() const
{
    TEventEdit edit;
    edit.Occurrence = FOccurrence;
    edit.OnlyThisOccurrence = ComboBoxScope && ComboBoxScope->currentIndex() == 0;
    const std::string summary = EditSummary->text().toStdString();
    if (summary != FOccurrence.Summary)
        edit.Summary = summary;
    const std::string description = MemoDescription->toPlainText().toStdString();
    if (description != FOccurrence.Description)
        edit.Description = description;
    if (CheckBoxAllDay->isChecked() != FOccurrence.AllDay)
        edit.AllDay = CheckBoxAllDay->isChecked();
    // Start and end travel as a pair: changing either one sets both in the edit.
    const TDateTime start = FromQDateTime(EditStart->dateTime()), end = FromQDateTime(EditEnd->dateTime());
    // The fields show whole minutes: an unchanged field is no change.
    if (EditStart->dateTime() != ToQDateTime(FOccurrence.Start) ||
        EditEnd->dateTime() != ToQDateTime(FOccurrence.End)) {
        edit.Start = start;
        edit.End = end;
    }
    return edit;
}

std::optional<bool> AskDeleteOnlyThisOccurrence(QWidget *parent, const TEventOccurrence &occurrence)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Veltra"),
                    QStringLiteral("「%1」を削除しますか?").arg(QString::fromStdString(occurrence.Summary)),
                    QMessageBox::NoButton, parent);
    // The title comes from another program; as plain text, markup in it is shown and not rendered.
    box.setTextFormat(Qt::PlainText);
    // Null for an event that does not recur; the other button then reads as a plain delete and
    // still answers false.
    QPushButton *only =
        occurrence.Recurring ? box.addButton(QStringLiteral("この回だけ"), QMessageBox::YesRole) : nullptr;
    QPushButton *all = box.addButton(occurrence.Recurring ? QStringLiteral("すべての回") : QStringLiteral("削除"),
                                     QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.exec();
    // Without the null test, a null clickedButton would equal a null only and answer true.
    if (only && box.clickedButton() == only)
        return true;
    if (box.clickedButton() == all)
        return false;
    return std::nullopt;
}

} // namespace veltra
