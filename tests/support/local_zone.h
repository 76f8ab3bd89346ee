// The machine's local zone set for one test and put back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace veltra::test {

class LocalZone {
public:
    explicit LocalZone(const char *tz)
    {
        if (const char *old = std::getenv("TZ"))
            FOld = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~LocalZone()
    {
        if (FOld)
            setenv("TZ", FOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    std::optional<std::string> FOld;
};

} // namespace veltra::test
