#include "platform/web_address.h"

#include <cctype>
#include <string>

namespace veltra {

bool IsOpenableWebAddress(std::string_view address)
{
    std::string lower;
    lower.reserve(address.size());
    for (char c : address) {
        // Control characters and spaces have no place in an address; a
        // line break could smuggle a second command line into an opener.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    std::string_view rest;
    if (lower.starts_with("https://"))
        rest = std::string_view(lower).substr(8);
    else if (lower.starts_with("http://"))
        rest = std::string_view(lower).substr(7);
    else
        return false;
    const auto hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    return !host.empty() && host.front() != ':' && host.front() != '@';
}

} // namespace veltra
