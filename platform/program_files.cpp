/*
 * Locates files shipped with the program, first beside it and then in the data folder, whose path
 * is relative to the program's folder and can be set at build time.
 */
#include "platform/program_files.h"

#include <sys/stat.h>

#ifndef VELTRA_DATA_FROM_BIN
#define VELTRA_DATA_FROM_BIN "../share/veltra"
#endif

namespace veltra {

bool IsRegularFile(const std::string &path)
{
    // stat follows links, so a link to a regular file counts, while a folder or a dangling link
    // does not.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string_view ProgramDataFromProgramFolder()
{
    return VELTRA_DATA_FROM_BIN;
}

std::string FindProgramFile(const std::string &programFolder, std::string_view name)
{
    std::string beside = programFolder + "/" + std::string(name);
    if (IsRegularFile(beside))
        return beside;
    std::string installed = programFolder + "/" + std::string(ProgramDataFromProgramFolder()) + "/" + std::string(name);
    if (IsRegularFile(installed))
        return installed;
    return beside;
}

} // namespace veltra
