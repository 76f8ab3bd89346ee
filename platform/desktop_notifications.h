// The desktop's notifications: a seam, so that what is sent and what an
// action does can be tested without a notification service.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

struct TNotificationAction {
    std::string Key;   // what comes back when the person picks it
    std::string Label; // what the button says
};

struct TNotification {
    std::string Summary; // one line, never markup
    std::string Body;    // plain text; the sender escapes it where the service reads markup
    std::vector<TNotificationAction> Actions;
};

class IDesktopNotifications {
public:
    virtual ~IDesktopNotifications() = default;

    // Whether a notification service is there to take one now.
    virtual bool IsAvailable() = 0;
    // Sends without waiting for the service. `onAction` runs once, with the
    // key of the first action the person picks; later reports of the same
    // notification are ignored. `onFailed` when the service refuses it or
    // does not answer.
    virtual void Notify(const TNotification &notification, std::function<void(const std::string &key)> onAction,
                        std::function<void()> onFailed) = 0;
};

// `text` with "&", "<" and ">" as entities, for a service that reads a subset
// of HTML in a body: schedule text is shown as written, never as markup.
std::string EscapeNotificationMarkup(std::string_view text);

// The freedesktop notification service on the session bus (Qt DBus); the
// bus is reached only when a notification is first asked about.
std::unique_ptr<IDesktopNotifications> CreateDesktopNotifications();

} // namespace veltra
