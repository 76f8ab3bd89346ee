/*
 * Escapes text in one pass, so the entities it writes are not escaped again: "a<b" becomes
 * "a&lt;b", and a typed "&lt;" becomes "&amp;lt;".
 */
#include "platform/desktop_notifications.h"

namespace veltra {

std::string EscapeNotificationMarkup(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace veltra
