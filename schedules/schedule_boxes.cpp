#include "schedules/schedule_boxes.h"

#include "platform/plain_text.h"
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
    // Plain before the text is set: a box made with its text lays it out at
    // once, as markup when it looks like markup (a schedule line, a search
    // word, an address can).
    auto *box = new QMessageBox(icon, QStringLiteral("ヴェルトラ"), QString(), QMessageBox::Ok,
                                owner ? owner->window() : nullptr);
    box->setTextFormat(Qt::PlainText);
    box->setText(BoundedText(text));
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
