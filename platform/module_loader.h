// Parts of the program that a calendar sitting on the desktop never needs
// (the network, playback and speech; libical) are modules of their own,
// loaded the first time one of them is asked for.
#pragma once

namespace veltra {

// The address of `symbol` in the module `file`, looked for beside the running
// program and then in the installed modules' folder; null when no copy loads,
// said on the standard error with `without`, what the program goes without.
void *LoadModuleSymbol(const char *file, const char *symbol, const char *without);

// A module's table of functions: from its code linked into the program
// itself (tests, terminal tools), where `linkedIn` is the module's entry
// declared weak and so null elsewhere; else from the module's file.
template <class TModule>
const TModule *LoadModule(const TModule *(*linkedIn)(), const char *file, const char *entry, const char *without)
{
    if (linkedIn)
        return linkedIn();
    using TEntry = const TModule *(*)();
    auto loaded = reinterpret_cast<TEntry>(LoadModuleSymbol(file, entry, without));
    return loaded ? loaded() : nullptr;
}

} // namespace veltra
