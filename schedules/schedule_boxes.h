// Message boxes of the schedule windows. They are shown without a nested
// event loop: the clock, the blinking and the day popup go on running while
// one is open, and nothing waits on the person to answer.
#pragma once

#include <QMessageBox>
#include <QString>

namespace veltra {

// A box with an OK button, the program's caption, always on top, deleted
// when closed; the text is shown as it is, cut to a size the screen holds.
// With an owner it is transient for it, so that window managers keep it
// above the owner (the editor, itself on top) instead of letting it open
// underneath where nobody can answer it.
QMessageBox *ShowScheduleBox(QMessageBox::Icon icon, const QString &text, QWidget *owner = nullptr);
// The schedule editor while it is open; boxes that are not its own answers
// still belong above it.
QWidget *OpenScheduleEditor();

} // namespace veltra
