// Files that come with the program (the user's guide "ReadMe.txt"). They lie
// beside the program in a build tree or an unpacked copy, and in the shared
// data folder once installed, where a file beside a program in bin/ does not
// belong.
#pragma once

#include <string>
#include <string_view>

namespace veltra {

// Whether `path` names a regular file (through links).
bool IsRegularFile(const std::string &path);

// The installed shared data folder as seen from the program's folder, e.g.
// "../share/veltra".
std::string_view ProgramDataFromProgramFolder();

// The path of `name` beside the program when it is there, else in the
// installed data folder when it is there; when neither exists, the path beside
// the program, so that an error message names the place people look first.
std::string FindProgramFile(const std::string &programFolder, std::string_view name);

} // namespace veltra
