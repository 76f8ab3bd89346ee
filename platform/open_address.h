// Opening addresses and files with the desktop's own opener.
#pragma once

#include <QString>

namespace veltra {

// Opens an http or https address in the person's browser. Anything else is
// refused and false returned; so is an address the desktop could not open.
bool OpenWebAddress(const QString &address);

// Whether the desktop has a program to hand addresses to (xdg-open, or a
// browser named by $BROWSER or $DEFAULT_BROWSER); without one no address can
// open, and saying that the site could not be reached would mislead.
bool HasAddressOpener();

// What the person is told when no address can open for want of a program.
QString NoAddressOpenerText();

// Opens a local file with the person's program for its type.
bool OpenLocalFile(const QString &path);

} // namespace veltra
