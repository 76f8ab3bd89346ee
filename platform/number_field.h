// Number fields as the dialog and the month navigation read them.
#pragma once

#include <charconv>
#include <string>
#include <system_error>

namespace veltra {

// Not a number counts as 0; a leading '+' is allowed.
inline int FieldToInt(const std::string &text)
{
    int v = 0;
    const char *b = text.data();
    const char *e = b + text.size();
    if (b != e && *b == '+')
        ++b;
    const auto res = std::from_chars(b, e, v);
    if (res.ec != std::errc() || res.ptr != e)
        return 0;
    return v;
}

} // namespace veltra
