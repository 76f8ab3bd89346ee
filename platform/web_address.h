// The one gate through which the program hands an address to the desktop's
// opener. Text from schedules, settings files and web pages reaches it, so
// only web addresses pass: a file:, javascript: or program path is shown to
// the person, never run.
#pragma once

#include <string_view>

namespace veltra {

// True for an absolute http:// or https:// address with a host.
bool IsOpenableWebAddress(std::string_view address);

} // namespace veltra
