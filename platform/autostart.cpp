/*
 * Makes the program start at login through a desktop entry in the user's autostart folder, which
 * it finds, writes or deletes. Finding reads the Exec value of each candidate entry, undoes string
 * escapes first and command-line quoting second, and compares the program named there with the
 * given one as files, so the entry's own name does not matter. Writing applies the same two layers
 * in the opposite order. The path that finding or creating returns is what deletion takes, and
 * file system failures come back as an empty string or false.
 */
#include "platform/autostart.h"

#include "platform/atomic_file.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace veltra {
namespace fs = std::filesystem;

namespace {

// A real desktop entry is a few hundred bytes; anything far larger in the
// folder is not one and is not read whole.
constexpr std::uintmax_t kMaxEntryBytes = 64 * 1024;

// One pass from left to right, so an escaped backslash is used up before the next character is
// looked at: \\n becomes a backslash and an n, not a line break. An unknown escape gives its
// character alone, and a single backslash at the end stays.
std::string UnescapeString(const std::string &v)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            out += v[i];
            break;
        }
    }
    return out;
}

// Backslashes must be doubled here because UnescapeString takes one level off again: the \$ that
// command-line quoting makes is stored as \\$ and read back as \$.
std::string EscapeString(const std::string &v)
{
    std::string out;
    for (char c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// The pieces of `text` between separators, empty ones included. Split by
// hand: the standard streams would bring the C++ library's locale machinery
// into memory at every start.
std::vector<std::string_view> Pieces(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (std::size_t pos = 0; pos < text.size();) {
        // After the last separator find gives npos, which min cuts to the end of the text; pos
        // then passes the size and the loop ends. The pieces are views into `text`, so it must
        // outlive them.
        const std::size_t end = std::min(text.find(separator, pos), text.size());
        pieces.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return pieces;
}

// Splits an Exec value, its string escapes already undone, at blanks. A quote counts only at the
// start of a word, and a backslash inside quotes takes the next character as it is: "/opt/my
// app/run" -x gives /opt/my app/run and -x.
std::vector<std::string> ExecWords(const std::string &line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                word += line[i];
            }
            // Steps over the closing quote. When it is missing, i ends up past the size, which the
            // outer loop's condition also takes as the end.
            ++i;
        } else {
            for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; ++i)
                word += line[i];
        }
        words.push_back(word);
    }
    return words;
}

// Gives the first match inside [Desktop Entry]; other groups may hold an Exec of their own, which
// must not be taken. Keys are compared whole, so Name[ja] is not Name. An absent key and an empty
// value both give an empty string.
std::string DesktopEntryValue(const std::string &text, const std::string &wanted)
{
    bool inGroup = false;
    for (const std::string_view piece : Pieces(text, '\n')) {
        std::string line(piece);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup)
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        if (key != wanted)
            continue;
        std::size_t v = eq + 1;
        while (v < line.size() && line[v] == ' ')
            ++v;
        return UnescapeString(line.substr(v));
    }
    return {};
}

bool ReadSmallFile(const fs::path &path, std::string &text)
{
    return ReadFileBounded(path.string(), text, kMaxEntryBytes) == TReadStatus::Ok;
}

// Symbolic links are resolved on both sides, so a link in a PATH folder equals the program it
// leads to. A path that cannot be resolved counts as a different file.
bool SameFile(const fs::path &a, const fs::path &b)
{
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

} // namespace

std::string AutostartFolderPath(const char *xdgConfigHome, const char *home)
{
    // A relative XDG_CONFIG_HOME is ignored, as the base directory specification asks.
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/autostart";
    return std::string(home ? home : "") + "/.config/autostart";
}

// Skips a leading env and its assignments, so env LANG=C /usr/bin/app gives /usr/bin/app.
// Arguments after the program are dropped; the result is empty when no program is left.
std::string ExecProgram(const std::string &execLine)
{
    const auto words = ExecWords(execLine);
    std::size_t i = 0;
    if (i < words.size() && fs::path(words[i]).filename() == "env") {
        ++i;
        while (i < words.size() && words[i].find('=') != std::string::npos && words[i][0] != '-')
            ++i;
    }
    if (i == words.size())
        return {};
    // Outside field codes a "%" is written doubled; the program's name holds
    // the single one.
    std::string program;
    const std::string &word = words[i];
    for (std::size_t k = 0; k < word.size(); ++k) {
        program += word[k];
        if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%')
            ++k;
    }
    return program;
}

std::string DesktopEntryExec(const std::string &fileText)
{
    return DesktopEntryValue(fileText, "Exec");
}

// For a program /opt/a$b the command-line quoting gives "/opt/a\$b" and the string escaping then
// writes "/opt/a\\$b". ExecProgram must be able to undo this, or RunsProgram would no longer
// recognise the program's own entry.
std::string DesktopEntryText(const std::string &program, const std::string &name)
{
    // Quoted so a folder with blanks still names one program; inside the
    // quotes four characters need a backslash, and "%" is doubled because a
    // lone one starts a field code.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           EscapeString(name) +
           "\n"
           "Exec=" +
           EscapeString(quoted) +
           "\n"
           "Path=" +
           EscapeString(fs::path(program).parent_path().string()) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string RunningProgramPath(const std::string &fallback)
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // A program replaced while it runs reads as "... (deleted)".
    if (ec || !fs::exists(exe, ec))
        return fallback;
    return exe.string();
}

TXdgAutostart::TXdgAutostart(std::string folder, std::vector<std::string> searchPath)
    : FFolder(std::move(folder)), FSearchPath(std::move(searchPath))
{
}

TXdgAutostart TXdgAutostart::FromEnvironment()
{
    std::vector<std::string> dirs;
    if (const char *path = std::getenv("PATH")) {
        // A shell takes an empty PATH piece as the current folder; here it is dropped, so a bare
        // name is looked up only in folders PATH spells out.
        for (const std::string_view dir : Pieces(path, ':'))
            if (!dir.empty())
                dirs.emplace_back(dir);
    }
    return TXdgAutostart(AutostartFolderPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), dirs);
}

bool TXdgAutostart::RunsProgram(const std::string &entryPath, const std::string &program) const
{
    std::string text;
    if (!ReadSmallFile(entryPath, text))
        return false;
    const std::string exec = ExecProgram(DesktopEntryExec(text));
    if (exec.empty())
        return false;
    if (exec.find('/') != std::string::npos)
        return SameFile(exec, program);
    // The first executable of that name decides, as when a command is started: a copy further down
    // the path would not be the one that runs.
    for (const std::string &dir : FSearchPath) {
        const fs::path candidate = fs::path(dir) / exec;
        if (::access(candidate.c_str(), X_OK) == 0)
            return SameFile(candidate, program);
    }
    return false;
}

std::string TXdgAutostart::FindLinkFile(const std::string &program)
{
    std::error_code ec;
    // A folder that does not exist sets ec, so the loop below is skipped and the answer is empty.
    fs::directory_iterator it(FFolder, ec), end;
    std::vector<fs::path> entries;
    for (; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".desktop")
            entries.push_back(it->path());
    // Directory order is arbitrary; sorted, the same entry is found each time.
    std::sort(entries.begin(), entries.end());
    for (const fs::path &p : entries) {
        std::string text;
        // An entry the desktop has switched off does not start anything.
        if (ReadSmallFile(p, text) && DesktopEntryValue(text, "Hidden") == "true")
            continue;
        if (RunsProgram(p.string(), program))
            return p.string();
    }
    return {};
}

std::string TXdgAutostart::CreateShortCut(const std::string &program, const std::string &name)
{
    if (program.find('\n') != std::string::npos || program.find('\r') != std::string::npos)
        return {};
    // Desktop entries are UTF-8: launchers skip an Exec line that is not, so
    // an entry for such a path would never start anything.
    if (!IsValidUtf8(program) || !IsValidUtf8(name))
        return {};
    // The name becomes a file name, so a slash in it is refused: the entry would land outside the
    // autostart folder.
    const std::string fileName = name.empty() ? fs::path(program).filename().string() : name;
    if (fileName.empty() || fileName.find('/') != std::string::npos)
        return {};
    std::error_code ec;
    fs::create_directories(FFolder, ec);
    if (ec)
        return {};
    // An entry already there is replaced only if it runs this program. RunsProgram does not look
    // at Hidden, so an entry that FindLinkFile passes over as switched off is overwritten here and
    // becomes active again.
    const fs::path target = fs::path(FFolder) / (fileName + ".desktop");
    // Someone else's entry under this name stays as it is.
    if (fs::exists(fs::symlink_status(target, ec)) && !RunsProgram(target.string(), program))
        return {};
    // Written in the same folder so that the rename can put it in place in one step. The .tmp
    // ending keeps a half-written file from being taken for an entry.
    const fs::path temp = fs::path(FFolder) / ("." + fileName + ".desktop.tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << DesktopEntryText(program, name.empty() ? fileName : name);
        // Buffered text may fail only when it reaches the file, so it is flushed before the stream
        // is tested. The enclosing block closes the file before the rename.
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            return {};
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return {};
    }
    return target.string();
}

// Does not check what the entry runs, so pass a path that FindLinkFile or CreateShortCut returned.
// A file already gone gives false: true means that something was deleted.
bool TXdgAutostart::DeleteShortCut(const std::string &path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

} // namespace veltra
