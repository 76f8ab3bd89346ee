// Message boxes of the schedule windows. They are shown without a nested
// event loop: the clock, the blinking and the day popup go on running while
// one is open, and nothing waits on the person to answer.
#pragma once

#include <QMessageBox>
#include <QString>

namespace veltra {

// A box with an OK button, the program's caption, always on top, deleted
// when closed. The text is shown as it is, cut to a size the screen holds.
QMessageBox *ShowScheduleBox(QMessageBox::Icon icon, const QString &text);

} // namespace veltra
