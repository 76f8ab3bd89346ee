#include "settings/ini_file.h"
#include "platform/utf8.h"

#include "platform/cp932.h"
#include "platform/file_lock.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace veltra {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Strips spaces and tabs only. The result is a view into the caller's text and lives no longer
// than that text.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Section name of a header line, nullopt for any other line.
std::optional<std::string_view> HeaderName(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // Text after the first closing bracket is ignored: "[ Main ] x" gives "Main". The length is
    // close - 1 because the name starts at index 1.
    return Trim(line.substr(1, close - 1));
}

bool IsComment(std::string_view line)
{
    line = Trim(line);
    return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// Key of an entry line, nullopt for blank lines, comments and other text.
std::optional<std::string_view> KeyOf(std::string_view line)
{
    if (IsComment(line))
        return std::nullopt;
    // The first equals sign splits the line, so "a=b=c" has the key "a" and the value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    const auto key = Trim(line.substr(0, eq));
    if (key.empty())
        return std::nullopt;
    return key;
}

// Only for lines that KeyOf accepted; without an equals sign, npos + 1 wraps to 0 and the whole
// line would come back.
std::string_view ValueOf(std::string_view line)
{
    return Trim(line.substr(line.find('=') + 1));
}

void CheckName(std::string_view name, std::string_view forbidden)
{
    if (name.empty() || Trim(name).size() != name.size() || name.find_first_of(forbidden) != std::string_view::npos ||
        name.front() == ';' || name.front() == '#' || name.front() == '[' || !Utf8ToCp932(name))
        throw std::invalid_argument("unusable name in the settings file: " + std::string(name));
}

bool IsAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Each CR and each LF becomes its own space, so "a\r\nb" turns into "a  b" with two. A break left
// in place would start a new line at the next parse.
std::string OneLine(std::string_view value)
{
    std::string out(value);
    for (char &c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// A value code page 932 cannot hold is written as this mark followed by the
// value, with each character the code page lacks (and "%") as the %XX of its
// UTF-8 bytes: the file stays readable by every program that reads code page
// 932, and the rest of such a value stays legible. An ordinary value that
// begins with the mark is written the same way, so that it reads back as it
// was; the original program writes no value of that form.
constexpr std::string_view kEscapeMark = "=?utf-8?";

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

void AppendPercent(std::string &out, unsigned char byte)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// `text` with every character code page 932 cannot hold, and "%", as %XX.
std::string EscapeUnholdable(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t n = DecodeUtf8At(text, i, c);
        const std::string_view one = text.substr(i, n == 0 ? 1 : n);
        if (one == "%" || n == 0 || (n > 1 && !Utf8ToCp932(one)))
            for (const char byte : one)
                AppendPercent(out, static_cast<unsigned char>(byte));
        else
            out += one;
        i += one.size();
    }
    return out;
}

// The value as the file holds it. Reads take a value without the spaces
// around it, and so does the escaped form.
std::string ValueForFile(std::string_view value)
{
    const std::string_view trimmed = Trim(value);
    if (!StartsWith(trimmed, kEscapeMark) && Utf8ToCp932(value))
        return std::string(value);
    return std::string(kEscapeMark) + EscapeUnholdable(trimmed);
}

// The value a file's value stands for.
std::string ValueFromFile(std::string_view value)
{
    if (!StartsWith(value, kEscapeMark))
        return std::string(value);
    value.remove_prefix(kEscapeMark.size());
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const int high = value[i] == '%' && i + 2 < value.size() ? HexDigitValue(value[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(value[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += value[i];
        }
    }
    return SanitizeUtf8(out);
}

// A line of a UTF-8 file as a code page 932 file holds it.
std::string LineForCodePage932(std::string text)
{
    if (KeyOf(text)) {
        const std::string_view value = ValueOf(text);
        if (StartsWith(value, kEscapeMark) || !Utf8ToCp932(value))
            return text.substr(0, text.find('=')) + "=" + ValueForFile(value);
    }
    if (Utf8ToCp932(text))
        return text;
    return EscapeUnholdable(text);
}

// Accepts digits only, at least one, and leaves `out` untouched on failure.
bool ParseDigits(std::string_view s, int base, std::uint64_t limit, std::uint64_t &out)
{
    if (s.empty())
        return false;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // The limit is tested after every digit, so v is at most `limit` before it is multiplied.
        // With the 32-bit limits used here the product stays far inside 64 bits, however long the
        // text is.
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        if (v > limit)
            return false;
    }
    out = v;
    return true;
}

} // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t v = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!ParseDigits(text.substr(2), 16, 0xFFFFFFFFull, v))
            return std::nullopt;
    } else if (!text.empty() && text[0] == '$') {
        if (!ParseDigits(text.substr(1), 16, 0xFFFFFFFFull, v))
            return std::nullopt;
    } else {
        // A negative number may reach one further than a positive one: "-2147483648" parses,
        // "2147483648" does not. The sign is applied in 64 bits, where 2147483648 can still be
        // negated.
        if (!ParseDigits(text, 10, negative ? 0x80000000ull : 0x7FFFFFFFull, v))
            return std::nullopt;
        return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(v)) : static_cast<std::int32_t>(v);
    }
    // Hexadecimal takes the full 32 bits, as a colour such as $FF000000 needs.
    auto bits = static_cast<std::uint32_t>(v);
    // Unsigned subtraction wraps, so "-$1" becomes 0xFFFFFFFF and is returned as -1.
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

std::optional<TDateTime> ParseIniDate(std::string_view text)
{
    text = Trim(text);
    const auto s1 = text.find('/');
    if (s1 == std::string_view::npos)
        return std::nullopt;
    const auto s2 = text.find('/', s1 + 1);
    if (s2 == std::string_view::npos)
        return std::nullopt;
    // For "2024/3/5" the slashes are at 4 and 6, giving "2024", "3" and "5". A third slash ends up
    // in the day part and fails there, by length or as a non-digit.
    const auto ys = text.substr(0, s1), ms = text.substr(s1 + 1, s2 - s1 - 1), ds = text.substr(s2 + 1);
    if (ys.size() != 4 || ms.empty() || ms.size() > 2 || ds.empty() || ds.size() > 2)
        return std::nullopt;
    std::uint64_t y, m, d;
    if (!ParseDigits(ys, 10, 9999, y) || !ParseDigits(ms, 10, 99, m) || !ParseDigits(ds, 10, 99, d))
        return std::nullopt;
    TDateTime out = 0;
    // The digit limits above only bound the fields; whether the day exists in that month is
    // decided here.
    if (!TryEncodeDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), out))
        return std::nullopt;
    return out;
}

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName))
{
    Reload();
}

TIniFile TIniFile::OpenForUpdate(std::string fileName)
{
    TIniFile ini(std::move(fileName), 0);
    ini.BeginUpdate();
    return ini;
}

// One write outside a batch is a batch of its own.
class TIniFile::TOneWrite {
public:
    explicit TOneWrite(TIniFile &ini) : FIni(ini) { FIni.BeginUpdate(); }
    ~TOneWrite()
    {
        // Left by an exception: nothing is written, the lock goes.
        if (!FDone && --FIni.FUpdateDepth == 0)
            FIni.FLock.reset();
    }
    TOneWrite(const TOneWrite &) = delete;
    TOneWrite &operator=(const TOneWrite &) = delete;
    void Done()
    {
        FDone = true;
        FIni.EndUpdate();
    }

private:
    TIniFile &FIni;
    bool FDone = false;
};

void TIniFile::Reload()
{
    std::string bytes;
    FReadError = 0;
    // Before the read: a file replaced in between then looks changed,
    // never the other way round.
    FStamp = StampOf(FFileName);
    FStatus = ReadFileBounded(FFileName, bytes, kMaxIniBytes, &FReadError);
    if (FStatus != TReadStatus::Ok)
        bytes.clear();
    FBytesRead = bytes.size();
    Parse(bytes);
}

// Appends one decoded line to the last section, or opens a new section when it is a header. Needs
// at least one entry in FSections, which Parse provides.
void TIniFile::AddLine(std::string text, std::string raw, bool hasRaw)
{
    if (const auto name = HeaderName(text)) {
        TSection s;
        s.Name = std::string(*name);
        s.HasHeader = true;
        s.Header = TLine{std::move(text), std::move(raw), hasRaw};
        // try_emplace keeps the first position, so a later section of the same name stays in the
        // file but is not found by lookups. The size is taken before push_back and is therefore
        // the new section's index.
        FSectionIndex.try_emplace(FoldIniName(s.Name), FSections.size());
        FSections.push_back(std::move(s));
        return;
    }
    TSection &s = FSections.back();
    if (s.HasHeader) {
        if (const auto key = KeyOf(text)) {
            // The first line of a repeated key is the one indexed, while EndOfKeys moves on past
            // the last one. Both use the size before the push_back below, which is this line's
            // position. Entries before the first header are kept but not indexed.
            s.Keys.try_emplace(FoldIniName(*key), s.Body.size());
            s.EndOfKeys = s.Body.size() + 1;
        }
    }
    s.Body.push_back(TLine{std::move(text), std::move(raw), hasRaw});
}

void TIniFile::Parse(std::string_view bytes)
{
    FSections.clear();
    FSectionIndex.clear();
    FSections.emplace_back();
    FDirty = false;
    FUtf8Bom = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    if (FUtf8Bom)
        bytes.remove_prefix(kUtf8Bom.size());

    size_t pos = 0;
    while (pos < bytes.size()) {
        auto end = bytes.find_first_of("\r\n", pos);
        const std::string_view raw = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
        if (end == std::string_view::npos)
            pos = bytes.size();
        else if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
            pos = end + 2;
        else
            pos = end + 1;

        // A file in UTF-8, as an earlier version wrote it, is written back as
        // code page 932; its lines take that form now, so reads before and
        // after agree.
        std::string text = FUtf8Bom ? LineForCodePage932(SanitizeUtf8(raw)) : Cp932ToUtf8Lossy(raw);
        // What is kept is what will be written: a line the code page still
        // cannot hold is escaped now, not only at the write.
        if (FUtf8Bom && !Utf8ToCp932(text))
            text = EscapeUnholdable(text);
        const bool keepRaw = !FUtf8Bom && text != raw;
        AddLine(std::move(text), keepRaw ? std::string(raw) : std::string(), keepRaw);
    }
}

// Rebuilds the key index from the body after a removal, since every position behind the removed
// line has shifted. Follows the same first-key rule as AddLine.
void TIniFile::IndexSection(TSection &s)
{
    s.Keys.clear();
    s.EndOfKeys = 0;
    for (size_t i = 0; i < s.Body.size(); ++i) {
        if (const auto key = KeyOf(s.Body[i].Text)) {
            s.Keys.try_emplace(FoldIniName(*key), i);
            s.EndOfKeys = i + 1;
        }
    }
}

const TIniFile::TSection *TIniFile::FindSection(std::string_view section) const
{
    const auto it = FSectionIndex.find(FoldIniName(Trim(section)));
    return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

TIniFile::TSection *TIniFile::FindSection(std::string_view section)
{
    // Shares the const lookup. Casting const away is valid because this overload runs on a
    // non-const object.
    return const_cast<TSection *>(std::as_const(*this).FindSection(section));
}

const TIniFile::TLine *TIniFile::FindLine(std::string_view section, std::string_view key) const
{
    const TSection *s = FindSection(section);
    if (!s)
        return nullptr;
    const auto it = s->Keys.find(FoldIniName(Trim(key)));
    return it == s->Keys.end() ? nullptr : &s->Body[it->second];
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return FindLine(section, key) != nullptr;
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> out;
    // Starts at 1 to skip the block without a header. Only the section its name is indexed to is
    // listed, which drops later repeats.
    for (size_t i = 1; i < FSections.size(); ++i) {
        const auto it = FSectionIndex.find(FoldIniName(FSections[i].Name));
        if (it != FSectionIndex.end() && it->second == i)
            out.push_back(FSections[i].Name);
    }
    return out;
}

// Walks the lines instead of the index, so a key that occurs twice is listed twice, although
// ReadValue returns only the first.
std::vector<std::string> TIniFile::ReadSectionKeys(std::string_view section) const
{
    std::vector<std::string> out;
    if (const TSection *s = FindSection(section))
        for (const auto &line : s->Body)
            if (const auto key = KeyOf(line.Text))
                out.emplace_back(*key);
    return out;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSectionValues(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> out;
    if (const TSection *s = FindSection(section))
        for (const auto &line : s->Body)
            if (const auto key = KeyOf(line.Text))
                out.emplace_back(std::string(*key), ValueFromFile(ValueOf(line.Text)));
    return out;
}

std::optional<std::string> TIniFile::ReadValue(std::string_view section, std::string_view key) const
{
    const TLine *line = FindLine(section, key);
    if (!line)
        return std::nullopt;
    return ValueFromFile(ValueOf(line->Text));
}

// The default stands in for a missing key only; "Key=" gives an empty string.
std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    auto v = ReadValue(section, key);
    return v ? std::move(*v) : std::string(defaultValue);
}

// The default also covers text that is no number or does not fit, such as "12px" or "2147483648".
std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    const TLine *line = FindLine(section, key);
    if (!line)
        return defaultValue;
    return ParseIniInteger(ValueOf(line->Text)).value_or(defaultValue);
}

// Any number but 0 is true. A word such as "true" is no number and gives the default.
bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

TDateTime TIniFile::ReadDate(std::string_view section, std::string_view key, TDateTime defaultValue) const
{
    const TLine *line = FindLine(section, key);
    if (!line)
        return defaultValue;
    return ParseIniDate(ValueOf(line->Text)).value_or(defaultValue);
}

std::int32_t TIniFile::ReadColor(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    return ReadInteger(section, key, defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    CheckName(section, "]\r\n");
    CheckName(key, "=\r\n");
    TOneWrite write(*this);
    const std::string v = ValueForFile(OneLine(value));
    TSection *s = FindSection(section);
    if (!s) {
        TSection fresh;
        fresh.Name = std::string(section);
        fresh.HasHeader = true;
        fresh.Header.Text = "[" + fresh.Name + "]";
        FSectionIndex.try_emplace(FoldIniName(fresh.Name), FSections.size());
        FSections.push_back(std::move(fresh));
        s = &FSections.back();
    }
    const auto it = s->Keys.find(FoldIniName(key));
    if (it != s->Keys.end()) {
        TLine &line = s->Body[it->second];
        // Keep the key as it is spelt in the file.
        const std::string name(*KeyOf(line.Text));
        line = TLine{name + "=" + v, {}, false};
    } else {
        // After the section's last entry, so comments and blank lines that
        // lead into the next section stay with it.
        const size_t at = s->EndOfKeys;
        s->Body.insert(s->Body.begin() + static_cast<std::ptrdiff_t>(at), TLine{std::string(key) + "=" + v, {}, false});
        s->Keys.emplace(FoldIniName(key), at);
        s->EndOfKeys = at + 1;
    }
    FDirty = true;
    write.Done();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteDate(std::string_view section, std::string_view key, TDateTime value)
{
    WriteString(section, key, SlashDate(value));
}

// Goes out as signed decimal, so a colour read from "$FF000000" is stored as -16777216, which
// reads back to the same 32 bits.
void TIniFile::WriteColor(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteInteger(section, key, value);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    TOneWrite write(*this);
    if (TSection *s = FindSection(section)) {
        if (const auto it = s->Keys.find(FoldIniName(Trim(key))); it != s->Keys.end()) {
            s->Body.erase(s->Body.begin() + static_cast<std::ptrdiff_t>(it->second));
            IndexSection(*s);
            FDirty = true;
        }
    }
    write.Done();
}

void TIniFile::BeginUpdate()
{
    if (FUpdateDepth == 0) {
        // Another object may have written since this one read the file; the
        // batch starts from what is on disk, and nobody writes until it ends.
        FLock = std::make_shared<TFileLock>(LockPath());
        Reload();
    }
    ++FUpdateDepth;
}

void TIniFile::EndUpdate()
{
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    const auto lock = std::move(FLock);
    if (FDirty)
        Save();
}

std::string TIniFile::Serialize() const
{
    std::string out;
    out.reserve(FBytesRead + 4096);
    auto put = [&](const TLine &line) {
        if (line.HasRaw) {
            out += line.Raw;
        } else if (IsAscii(line.Text)) {
            // Nearly every line of a settings file.
            out += line.Text;
        } else if (auto bytes = Utf8ToCp932(line.Text)) {
            out += *bytes;
        } else {
            // Not reached: lines read or written hold only what code page
            // 932 can, and what is escaped is held character by character.
            out += Utf8ToCp932(EscapeUnholdable(line.Text)).value_or(std::string());
        }
        out += "\r\n";
    };
    for (const auto &s : FSections) {
        if (s.HasHeader)
            put(s.Header);
        for (const auto &line : s.Body)
            put(line);
    }
    return out;
}

void TIniFile::Save()
{
    if (FStatus == TReadStatus::TooLarge)
        throw TFileError(EFBIG, FFileName);
    if (FStatus == TReadStatus::Failed)
        throw TFileError(FReadError != 0 ? FReadError : EIO, FFileName);
    try {
        WriteFileAtomically(FFileName, Serialize());
    } catch (const TFileError &) {
        // Reads from this object must not show what never reached the disk.
        Reload();
        throw;
    }
    FStamp = StampOf(FFileName);
    FUtf8Bom = false;
    FStatus = TReadStatus::Ok;
    FDirty = false;
}

// Both indexes store names in this form, so each lookup must fold its name as well.
std::string FoldIniName(std::string_view name)
{
    return AsciiLower(name);
}

} // namespace veltra
