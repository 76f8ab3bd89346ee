// Opening addresses and files with the desktop's own opener.
#pragma once

#include <QString>

namespace veltra {

// Opens an http or https address in the person's browser. Anything else is
// refused and false returned; so is an address the desktop could not open.
bool OpenWebAddress(const QString &address);

// Opens a local file with the person's program for its type.
bool OpenLocalFile(const QString &path);

} // namespace veltra
