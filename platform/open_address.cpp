/*
 * Passes addresses and files to the desktop, and checks beforehand whether a program exists to
 * take them. Only web addresses are filtered; local paths go straight through.
 */
#include "platform/open_address.h"

#include "platform/web_address.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

namespace veltra {

bool OpenWebAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (!IsOpenableWebAddress(trimmed.toStdString()))
        return false;
    // The parsed URL is what gets opened, so its own scheme is checked too. QUrl lowercases
    // schemes, so lower-case comparisons suffice.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool HasAddressOpener()
{
    for (const char *name : {"DEFAULT_BROWSER", "BROWSER"}) {
        const QString browser = qEnvironmentVariable(name).trimmed();
        // Only the command's first word is looked up: "mybrowser --new-tab" searches for
        // "mybrowser".
        if (!browser.isEmpty() && !QStandardPaths::findExecutable(browser.section(QLatin1Char(' '), 0, 0)).isEmpty())
            return true;
    }
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

QString NoAddressOpenerText()
{
    return QStringLiteral("アドレスを開くプログラム (xdg-open) が見つかりませんでした。");
}

bool OpenLocalFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace veltra
