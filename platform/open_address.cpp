#include "platform/open_address.h"

#include "platform/web_address.h"

#include <QDesktopServices>
#include <QUrl>

namespace veltra {

bool OpenWebAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (!IsOpenableWebAddress(trimmed.toStdString()))
        return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool OpenLocalFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace veltra
