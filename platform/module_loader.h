// Parts of the program that a calendar sitting on the desktop never needs
// (the network, playback and speech; libical) are modules of their own,
// loaded the first time one of them is asked for.
#pragma once

namespace veltra {

// The address of `symbol` in the module `file`, looked for beside the running
// program and then in the installed modules' folder; null when no copy loads
// (each failure to load one is said on the standard error).
void *LoadModuleSymbol(const char *file, const char *symbol);

} // namespace veltra
