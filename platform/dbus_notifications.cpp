// The freedesktop notification interface over Qt DBus.
#include "platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>

namespace veltra {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Asking the bus whether the service is there is a round trip to the bus
// daemon; a daemon that does not answer soon is as good as none.
constexpr int kAskBusMs = 1000;

class TDBusNotifications final : public QObject, public IDesktopNotifications {
    Q_OBJECT
public:
    bool IsAvailable() override
    {
        // Has to come first: AskBus dereferences FBus, which is empty until Connect has filled it.
        if (!Connect())
            return false;
        // Here now, or a service the bus starts on the first call.
        const QDBusReply<bool> here = AskBus(QStringLiteral("NameHasOwner"), {kService});
        // A timeout or bus error makes the reply invalid and counts as "no", so the second
        // question is still asked. With a silent daemon the caller may be blocked for two waits of
        // kAskBusMs, about 2 s.
        if (here.isValid() && here.value())
            return true;
        const QDBusReply<QStringList> startable = AskBus(QStringLiteral("ListActivatableNames"), {});
        return startable.isValid() && startable.value().contains(kService);
    }

    void Notify(const TNotification &notification, std::function<void(const std::string &key)> onAction,
                std::function<void()> onFailed) override
    {
        // Here onFailed runs before Notify returns; the failures further down report later, from
        // the event loop.
        if (!Connect()) {
            if (onFailed)
                onFailed();
            return;
        }
        // Tests whether the answer is known, not what it is: a stored "false" also skips the
        // question.
        if (FBodyMarkup) {
            Send(notification, std::move(onAction), std::move(onFailed));
            return;
        }
        // Whether bodies are read as markup decides how the body is sent.
        const QDBusPendingCall call = FBus->asyncCall(
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")));
        auto *watcher = new QDBusPendingCallWatcher(call, this);
        // The lambda holds copies because the caller's notification may be gone by the time the
        // reply arrives. With `this` as context, it does not run once this object is destroyed.
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, notification, onAction, onFailed](QDBusPendingCallWatcher *w) {
                    // The watcher is still emitting its signal here, so it is deleted later and
                    // not on the spot.
                    w->deleteLater();
                    const QDBusPendingReply<QStringList> reply = *w;
                    // FBodyMarkup stays unset after an error, so the next Notify asks again.
                    if (reply.isError()) {
                        if (onFailed)
                            onFailed();
                        return;
                    }
                    FBodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
                    Send(notification, onAction, onFailed);
                });
    }

private slots:
    void ActionInvoked(uint id, const QString &key)
    {
        const auto found = FShown.find(id);
        if (found == FShown.end())
            return;
        // One action per notification: a service may report a pick again
        // (or a person double-click), and each report would queue the
        // alarm again. Taken out before the call, which may open windows
        // that close this notification.
        const auto onAction = std::move(found->second);
        FShown.erase(found);
        if (onAction)
            onAction(key.toStdString());
    }
    void NotificationClosed(uint id, uint /*reason*/) { FShown.erase(id); }

private:
    // Blocks the calling thread for up to kAskBusMs. A failure comes back as an error message,
    // which QDBusReply turns into an invalid reply.
    QDBusMessage AskBus(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                        QStringLiteral("/org/freedesktop/DBus"),
                                                        QStringLiteral("org.freedesktop.DBus"), method);
        m.setArguments(arguments);
        return FBus->call(m, QDBus::Block, kAskBusMs);
    }

    bool Connect()
    {
        if (!FBus) {
            FBus = QDBusConnection::sessionBus();
            if (FBus->isConnected()) {
                // SLOT() is matched as text at run time, so a renamed slot or changed parameter
                // types must be changed here too; the compiler will not notice.
                FBus->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                              SLOT(ActionInvoked(uint, QString)));
                FBus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                              SLOT(NotificationClosed(uint, uint)));
            }
        }
        return FBus->isConnected();
    }

    // FBodyMarkup must be set before this is called, since it is dereferenced below.
    void Send(const TNotification &n, std::function<void(const std::string &key)> onAction,
              std::function<void()> onFailed)
    {
        // The interface wants one flat list in which keys and labels alternate: two actions give
        // four strings, key1, label1, key2, label2.
        QStringList actions;
        for (const TNotificationAction &a : n.Actions)
            actions << QString::fromStdString(a.Key) << QString::fromStdString(a.Label);
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("veltra"));
        hints.insert(QStringLiteral("category"), QStringLiteral("x-veltra.alarm"));
        const std::string body = *FBodyMarkup ? EscapeNotificationMarkup(n.Body) : n.Body;
        // The arguments follow in the order the interface fixes, and their C++ types choose the
        // D-Bus types. The `0u` must stay unsigned: it is the id of a notification to replace, and
        // 0 means a new one. The last 0 is the signed expiry time.
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        // An alarm stays until it is seen, like the message box: no expiry.
        m << QStringLiteral("ヴェルトラ") << 0u << QStringLiteral("veltra") << QString::fromStdString(n.Summary)
          << QString::fromStdString(body) << actions << hints << 0;
        auto *watcher = new QDBusPendingCallWatcher(FBus->asyncCall(m), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, onAction = std::move(onAction), onFailed = std::move(onFailed)](QDBusPendingCallWatcher *w) {
                    w->deleteLater();
                    const QDBusPendingReply<uint> reply = *w;
                    if (reply.isError()) {
                        if (onFailed)
                            onFailed();
                        return;
                    }
                    // The id exists only once the service has answered, so the callback is filed
                    // here. An empty callback is stored too; ActionInvoked tests for it.
                    FShown[reply.value()] = onAction;
                });
    }

    std::optional<QDBusConnection> FBus;
    // Empty until the service has named its capabilities once; kept afterwards for this object's
    // life.
    std::optional<bool> FBodyMarkup;
    std::map<uint, std::function<void(const std::string &)>> FShown;
};

} // namespace

std::unique_ptr<IDesktopNotifications> CreateDesktopNotifications()
{
    return std::make_unique<TDBusNotifications>();
}

} // namespace veltra

#include "dbus_notifications.moc"
