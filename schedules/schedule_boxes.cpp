#include "schedules/schedule_boxes.h"

#include "schedules/schedule_form.h"

#include <QApplication>

namespace veltra {

QWidget *OpenScheduleEditor()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<TScheduleForm *>(w))
            return w;
    return nullptr;
}

QMessageBox *ShowScheduleBox(QMessageBox::Icon icon, const QString &text, QWidget *owner)
{
    auto *box =
        new QMessageBox(icon, QStringLiteral("ヴェルトラ"), text, QMessageBox::Ok, owner ? owner->window() : nullptr);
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
