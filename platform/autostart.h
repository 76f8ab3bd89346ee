// Starting the program at log-in: a desktop entry in the user's XDG
// autostart folder. The settings dialog only finds, creates and deletes the
// entry; the desktop session does the starting.
#pragma once

#include <string>
#include <vector>

namespace veltra {

class IAutostart {
public:
    virtual ~IAutostart() = default;
    // Path of an entry in the folder that runs `program`, whatever its file
    // name; empty when there is none.
    virtual std::string FindLinkFile(const std::string &program) = 0;
    // Writes "<name>.desktop" starting `program` in its own folder; returns
    // the entry's path, or empty when it could not be written or `program`
    // is not a UTF-8 path (no launcher would run it).
    virtual std::string CreateShortCut(const std::string &program, const std::string &name) = 0;
    // Removes an entry; false when there is none or it cannot be removed.
    virtual bool DeleteShortCut(const std::string &path) = 0;
};

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when the variable is
// unset, empty or not an absolute path (as the XDG base directories say).
std::string AutostartFolderPath(const char *xdgConfigHome, const char *home);

// The program an Exec line starts: its first word after the desktop entry's
// quoting is undone ("%%" included), with a leading "env" and its NAME=value
// words skipped.
// Empty when the line has no such word.
std::string ExecProgram(const std::string &execLine);

// The value of the Exec key of the "[Desktop Entry]" group; empty without one.
std::string DesktopEntryExec(const std::string &fileText);

// A desktop entry whose Exec runs `program` from the folder it lies in.
std::string DesktopEntryText(const std::string &program, const std::string &name);

// The running program's path as the file system has it, byte for byte (a
// name decoded to text and back can differ from it); `fallback` when the
// system does not tell.
std::string RunningProgramPath(const std::string &fallback);

class TXdgAutostart final : public IAutostart {
public:
    // `searchPath` lists the folders a bare command name is looked up in
    // (the PATH the session will use).
    TXdgAutostart(std::string folder, std::vector<std::string> searchPath);
    static TXdgAutostart FromEnvironment();

    const std::string &Folder() const { return FFolder; }
    std::string FindLinkFile(const std::string &program) override;
    std::string CreateShortCut(const std::string &program, const std::string &name) override;
    bool DeleteShortCut(const std::string &path) override;

private:
    bool RunsProgram(const std::string &entryPath, const std::string &program) const;

    std::string FFolder;
    std::vector<std::string> FSearchPath;
};

} // namespace veltra
