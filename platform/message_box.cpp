#include "platform/message_box.h"

#include <QMessageBox>

#include <cstdio>

namespace veltra {

void ShowMessageBox(const QString &text, TMessageKind kind)
{
    if (qEnvironmentVariableIsSet("VELTRA_NO_MODAL")) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return;
    }
    QMessageBox box(kind == TMessageKind::Critical ? QMessageBox::Critical : QMessageBox::Information,
                    QStringLiteral("ヴェルトラ"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace veltra
