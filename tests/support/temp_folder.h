// A fresh folder per test in TMPDIR (/tmp without it), removed afterwards.
// Every temporary file of the tests goes into one of these or into a
// QTemporaryDir, which honours TMPDIR as well.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace veltra::test {

class TTempFolder {
public:
    TTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so the pattern must be a writable
        // string. Without a folder no test can go on.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        FPath = pattern;
    }
    ~TTempFolder()
    {
        std::error_code ec;
        // The error_code form doesn't throw, which matters in a destructor.
        std::filesystem::remove_all(FPath, ec);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TTempFolder(const TTempFolder &) = delete;
    TTempFolder &operator=(const TTempFolder &) = delete;

    const std::string &Path() const { return FPath; }
    std::string operator/(const std::string &name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

inline std::string ReadBytes(const std::string &path)
{
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace veltra::test
