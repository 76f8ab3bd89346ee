#include "platform/message_box.h"

#include "platform/plain_text.h"
#include "platform/x11_desktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>

namespace veltra {

void ShowMessageBox(const QString &text, TMessageKind kind, QWidget *owner)
{
    if (qEnvironmentVariableIsSet("VELTRA_NO_MODAL")) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return;
    }
    // The text is set after the format: a box made with its text lays it out
    // at once, as markup when it looks like markup.
    // On the heap: an owner closed while the box waits takes the box along.
    QPointer<QMessageBox> box =
        new QMessageBox(kind == TMessageKind::Critical ? QMessageBox::Critical : QMessageBox::Information,
                        QStringLiteral("ヴェルトラ"), QString(), QMessageBox::Ok, owner ? owner->window() : nullptr);
    box->setTextFormat(Qt::PlainText);
    box->setText(BoundedText(text));
    box->exec();
    delete box;
}

QWidget *ActiveBoxOwner()
{
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    return IsDesktopLayerWindow(owner) ? nullptr : owner;
}

} // namespace veltra
