#include "schedules/schedule_boxes.h"

namespace veltra {

QMessageBox *ShowScheduleBox(QMessageBox::Icon icon, const QString &text)
{
    auto *box = new QMessageBox(icon, QStringLiteral("ヴェルトラ"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Modal to input, so it also answers while the editor or the search,
    // themselves modal, are open; shown rather than run.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

} // namespace veltra
