#include "platform/message_box.h"

#include "platform/plain_text.h"

#include <QMessageBox>

#include <cstdio>

namespace veltra {

void ShowMessageBox(const QString &text, TMessageKind kind)
{
    if (qEnvironmentVariableIsSet("VELTRA_NO_MODAL")) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return;
    }
    // The text is set after the format: a box made with its text lays it out
    // at once, as markup when it looks like markup.
    QMessageBox box(kind == TMessageKind::Critical ? QMessageBox::Critical : QMessageBox::Information,
                    QStringLiteral("ヴェルトラ"), QString(), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setText(BoundedText(text));
    box.exec();
}

} // namespace veltra
