// "Config.ini" as found on disk: any bytes load, every read answers, and a
// write lands without disturbing what the file already held.
#include "fuzz_check.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "settings/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

std::string Folder;

void RemoveFolder()
{
    ::rmdir(Folder.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The reader takes a path; a folder in memory keeps the many small writes
    // off the disk.
    const char *base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/veltra-fuzz-ini-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    Folder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace veltra;
    const std::string path = Folder + "/Config.ini";
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char *>(data), size));

    TIniFile ini(path);
    FUZZ_CHECK(ini.Status() == TReadStatus::Ok);
    const auto sections = ini.ReadSections();
    struct TEntry {
        std::string Section, Key, Value;
    };
    std::vector<TEntry> before;
    for (const std::string &section : sections) {
        FUZZ_CHECK(IsValidUtf8(section));
        FUZZ_CHECK(ini.SectionExists(section));
        for (const auto &[key, value] : ini.ReadSectionValues(section)) {
            FUZZ_CHECK(IsValidUtf8(key) && IsValidUtf8(value));
            FUZZ_CHECK(ini.ValueExists(section, key));
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
            (void)ini.ReadDate(section, key, 0);
            (void)ini.ReadColor(section, key, 0);
            // The first entry of a key is the one every read answers with.
            if (ini.ReadString(section, key, "") == value)
                before.push_back({section, key, value});
        }
    }

    // One write, as the program makes them, then read the file afresh.
    const std::string value = "\xE5\x80\xA4 " + std::to_string(size); // kanji for "value"
    ini.WriteString("Fuzz", "Written", value);
    TIniFile again(path);
    FUZZ_CHECK(again.ReadString("fuzz", "written", "") == value);
    for (const TEntry &e : before) {
        if (FoldIniName(e.Section) == "fuzz" && FoldIniName(e.Key) == "written")
            continue;
        FUZZ_CHECK(again.ReadString(e.Section, e.Key, "\x01") == e.Value);
    }
    RemoveFile(path);
    return 0;
}
