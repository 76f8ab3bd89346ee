/*
 * Finds a module's file near the running program, opens it and returns the address of one symbol
 * in it. Candidates are tried in order, and one that is absent, does not load or lacks the symbol
 * gives way to the next.
 */
#include "platform/module_loader.h"

#include "platform/program_files.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace veltra {

namespace {

std::string ProgramFolder()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating null, so the length it returned sets the end.
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

void *LoadModuleSymbol(const char *file, const char *symbol, const char *without)
{
    const std::string dir = ProgramFolder();
    const std::string places[] = {
        dir + "/" + file,
#ifdef VELTRA_MODULE_DIR_FROM_BIN
        dir + "/" VELTRA_MODULE_DIR_FROM_BIN "/" + file,
#endif
    };
    for (const std::string &place : places) {
        if (!IsRegularFile(place))
            continue;
        // RTLD_NOW makes unresolved symbols fail here, where the next place can still be tried,
        // instead of at a later call. On success the handle stays open, since closing it could
        // unmap the returned address.
        void *handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "Veltra: %s\n", ::dlerror());
            continue;
        }
        if (void *address = ::dlsym(handle, symbol))
            return address;
        ::dlclose(handle);
    }
    std::fprintf(stderr, "Veltra: %s was not found beside the program; %s\n", file, without);
    return nullptr;
}

} // namespace veltra
