// Drives the same save paths the program uses (settings keys, font records,
// dated and yearly schedules through the store) in an endless stream, so the
// kill test can cut it at any instruction; and reads a data folder back with
// the program's own readers to say what each save target holds.
//
//   save_stream run  <data folder> <first number>   saves until killed
//   save_stream dump <data folder>                  one line per save target
//   save_stream days <data folder> <count>          saves the dated entries
//                                                   "stream N" and ends
//   save_stream list <data folder>                  "YYYY-MM-DD text" per day
//
// "run" writes "begin N" before save N and "done N" once it returned, each
// with one write() to stdout, so that what the driver reads after a SIGKILL is
// exactly what completed. Save N's kind and target follow from N alone; its
// values carry N, so the dump can tell which save a target's contents are from.
#include "platform/date_time.h"
#include "schedules/schedule_store.h"
#include "platform/atomic_file.h"
#include "settings/data_folder.h"
#include "settings/font_file.h"
#include "settings/ini_file.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

using namespace veltra;

namespace {

constexpr int kKinds = 4;
constexpr int kDays = 40;
constexpr int kYearlyDays = 8;
constexpr int kFonts = 13; // Font.dat and Font_1 .. Font_12

void Say(const std::string &line)
{
    const std::string out = line + "\n";
    // A short write to a pipe is atomic; nothing is buffered in the process
    // that a SIGKILL could lose.
    if (::write(1, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
        std::_Exit(3);
}

TDateTime DayOfTarget(long target)
{
    return EncodeDate(2026, 1, 20) + static_cast<double>(target);
}

void YearlyOfTarget(long target, std::uint16_t &month, std::uint16_t &day)
{
    month = static_cast<std::uint16_t>(3 + target % 4);
    day = static_cast<std::uint16_t>(10 + target / 4);
}

std::string FontPathOf(const std::string &data, long target)
{
    return target == 0 ? CalendarFontPath(data) : PanelFontPath(data, static_cast<int>(target));
}

// Long enough that a write takes a while and a kill can land inside it;
// its length varies so a shorter new file over a longer old one shows.
std::string TextOf(long n)
{
    std::string text;
    const long lines = 40 + n % 97;
    for (long k = 0; k < lines; ++k)
        text += "予定 " + std::to_string(n) + " 行 " + std::to_string(k) + "\r\n";
    text += "end " + std::to_string(n) + "\r\n";
    return text;
}

// The save number a schedule text is the whole text of, or -1.
long SaveOfText(const TLineList &lines)
{
    if (lines.empty())
        return -1;
    const std::string &last = lines.back();
    if (last.rfind("end ", 0) != 0)
        return -1;
    char *stop = nullptr;
    const long n = std::strtol(last.c_str() + 4, &stop, 10);
    if (*stop != '\0' || n < 0)
        return -1;
    return TextToLines(TextOf(n)) == lines ? n : -1;
}

void Save(TScheduleStore &store, const std::string &data, long n)
{
    const long target = n / kKinds;
    const auto mark = static_cast<std::int32_t>(n % 6);
    const auto colour = static_cast<std::int32_t>(n);
    switch (n % kKinds) {
    case 0: {
        TIniFile ini(ConfigIniPath(data));
        ini.WriteInteger("CrashTest", "Save", static_cast<std::int32_t>(n));
        break;
    }
    case 1:
        WriteFontFile(FontPathOf(data, target % kFonts),
                      {"ＭＳ ゴシック", 128, 12, static_cast<std::uint8_t>(n % 16), colour});
        break;
    case 2:
        store.SaveDayEntry(DayOfTarget(target % kDays), TextOf(n), mark, colour);
        break;
    default: {
        std::uint16_t month, day;
        YearlyOfTarget(target % kYearlyDays, month, day);
        store.SaveYearlyEntry(month, day, TextOf(n), mark, colour);
        break;
    }
    }
}

int Run(const std::string &data, long first)
{
    if (!CreateDataFolder(data))
        return 2;
    TScheduleStore store(data);
    store.Load(TIniFile(ConfigIniPath(data)));
    Say("ready");
    for (long n = first;; ++n) {
        Say("begin " + std::to_string(n));
        Save(store, data, n);
        Say("done " + std::to_string(n));
    }
}

void DumpEntry(const std::string &what, const TLineList &lines, std::int32_t mark, std::int32_t colour)
{
    Say(what + " text " + std::to_string(SaveOfText(lines)) + " mark " + std::to_string(mark) + " colour " +
        std::to_string(colour));
}

int Dump(const std::string &data)
{
    const TIniFile ini(ConfigIniPath(data));
    if (ini.Status() != TReadStatus::Ok && ini.Status() != TReadStatus::Missing) {
        Say("ini unreadable");
        return 1;
    }
    Say("ini Save " + std::to_string(ini.ReadInteger("CrashTest", "Save", -1)));
    for (long f = 0; f < kFonts; ++f) {
        const std::string path = FontPathOf(data, f);
        if (!FileExists(path)) {
            Say("font " + std::to_string(f) + " none");
            continue;
        }
        std::string bytes;
        ReadFileBounded(path, bytes);
        const auto record = ReadFontFile(path);
        // A whole record is exactly one record long and names the face written.
        if (!record || bytes.size() != kFontRecordSize || record->Name != "ＭＳ ゴシック")
            Say("font " + std::to_string(f) + " bad");
        else
            Say("font " + std::to_string(f) + " colour " + std::to_string(record->Color) + " style " +
                std::to_string(record->Style));
    }
    TScheduleStore store(data);
    store.Load(ini);
    for (long t = 0; t < kDays; ++t) {
        const TDateTime d = DayOfTarget(t);
        if (const auto ref = store.FindDayEntry(d))
            DumpEntry("day " + std::to_string(t), ref->Record->SL[ref->K], ref->Record->MarkNo[ref->K],
                      ref->Record->DayBackColor[ref->K]);
        else
            Say("day " + std::to_string(t) + " none");
    }
    for (long t = 0; t < kYearlyDays; ++t) {
        std::uint16_t month, day;
        YearlyOfTarget(t, month, day);
        if (const TAllwaysSchedule *e = store.FindYearlyEntry(month, day))
            DumpEntry("yearly " + std::to_string(t), e->SL, e->MarkNo, e->DayBackColor);
        else
            Say("yearly " + std::to_string(t) + " none");
    }
    return 0;
}

// The days of "days": every other day from 2026-01-01 (the odd ones are
// left to a second writer), in an order that visits the months at random, so
// that two writers keep meeting in the same month records.
TDateTime StreamDay(long n, long count)
{
    return EncodeDate(2026, 1, 1) + 2.0 * static_cast<double>((n * 7919) % count);
}

int Days(const std::string &data, long count)
{
    if (!CreateDataFolder(data) || count <= 0 || count % 7919 == 0)
        return 2;
    // Loaded once, as the calendar's store is: what the other writer adds
    // later is never read before a save.
    TScheduleStore store(data);
    store.Load(TIniFile(ConfigIniPath(data)));
    Say("ready");
    for (long n = 0; n < count; ++n)
        store.SaveDayEntry(StreamDay(n, count), "stream " + std::to_string(n), static_cast<std::int32_t>(n % 6), -1);
    Say("done");
    return 0;
}

int List(const std::string &data)
{
    TScheduleStore store(data);
    store.Load(TIniFile(ConfigIniPath(data)));
    for (const TSchedule &r : store.Schedule) {
        for (std::size_t k = 0; k < r.Date.size(); ++k) {
            int y, m, d;
            DecodeDate(r.Date[k], y, m, d);
            char day[16];
            std::snprintf(day, sizeof day, "%04d-%02d-%02d", y, m, d);
            Say(std::string(day) + " " + (r.SL[k].empty() ? std::string() : r.SL[k].front()));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "run" && argc == 4)
            return Run(argv[2], std::strtol(argv[3], nullptr, 10));
        if (mode == "dump" && argc == 3)
            return Dump(argv[2]);
        if (mode == "days" && argc == 4)
            return Days(argv[2], std::strtol(argv[3], nullptr, 10));
        if (mode == "list" && argc == 3)
            return List(argv[2]);
    } catch (const std::exception &e) {
        // A failed save is reported by the line, so a driver that fails
        // writes on purpose can see which save it was.
        Say(std::string("failed ") + e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: save_stream run <data folder> <first number> | dump <data folder> |\n"
                         "       save_stream days <data folder> <count> | list <data folder>\n");
    return 2;
}
