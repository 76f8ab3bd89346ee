/*
 * Reads a JSON text into a tree of TJsonValue by recursive descent and looks things up in that
 * tree. The parser's methods share one cursor: each starts at it and leaves it behind what it
 * took. The first failure returns false through all the callers up to Document, which then gives
 * no value, so a half-filled tree never gets out. Find and At answer a wrong kind or a missing
 * entry with null, which the caller has to check at each step down.
 */
#include "weather_speech/json_value.h"

#include "platform/utf8.h"

namespace veltra {

// A linear scan in document order. The pointer leads into this value's own Members, so it must not
// be used after the value is destroyed or its members change.
const TJsonValue *TJsonValue::Find(std::string_view key) const
{
    if (Kind != TKind::Object)
        return nullptr;
    for (const TJsonMember &member : Members) {
        if (member.Name == key)
            return &member.Value;
    }
    return nullptr;
}

// The pointer leads into Items and has the same limited life as the one from Find.
const TJsonValue *TJsonValue::At(std::size_t i) const
{
    if (Kind != TKind::Array || i >= Items.size())
        return nullptr;
    return &Items[i];
}

namespace {

// Holds only a view, so the text must outlive the parser. The cursor never moves back, so one
// parser reads one text once.
class TJsonParser {
public:
    explicit TJsonParser(std::string_view text) : S(text) {}

    std::optional<TJsonValue> Document()
    {
        TJsonValue v;
        if (!Value(v, 0))
            return std::nullopt;
        SkipBlanks();
        // Only blanks may follow the value: "[] x" is refused here.
        if (P != S.size())
            return std::nullopt;
        return v;
    }

private:
    void SkipBlanks()
    {
        while (P < S.size() && (S[P] == ' ' || S[P] == '\t' || S[P] == '\n' || S[P] == '\r'))
            ++P;
    }

    // Skips blanks even when `c` is not there, but consumes nothing else, so a caller can try ','
    // and then the closing bracket.
    bool Take(char c)
    {
        SkipBlanks();
        if (P < S.size() && S[P] == c) {
            ++P;
            return true;
        }
        return false;
    }

    // Skips no blanks, because String also uses it for the second half of a surrogate pair, where
    // a blank would be text. Close to the end substr gives a shorter view, which cannot match.
    bool Word(std::string_view w)
    {
        if (S.substr(P, w.size()) != w)
            return false;
        P += w.size();
        return true;
    }

    // Expects a freshly made `v`: the branches for false and null rely on its defaults.
    bool Value(TJsonValue &v, int depth)
    {
        // The outermost value has depth 0 and each container adds one, so a value inside 64 arrays
        // is still read and one inside 65 is refused. This bounds the recursion and with it the
        // stack.
        if (depth > kJsonMaxDepth)
            return false;
        SkipBlanks();
        if (P >= S.size())
            return false;
        switch (S[P]) {
        case '{':
            return Object(v, depth);
        case '[':
            return Array(v, depth);
        case '"':
            v.Kind = TJsonValue::TKind::String;
            return String(v.Text);
        case 't':
            v.Kind = TJsonValue::TKind::Bool;
            v.Bool = true;
            return Word("true");
        case 'f':
            v.Kind = TJsonValue::TKind::Bool;
            return Word("false");
        case 'n':
            return Word("null");
        default:
            // Also the way out for stray characters: Number finds no digit and fails.
            return Number(v);
        }
    }

    bool Object(TJsonValue &v, int depth)
    {
        v.Kind = TJsonValue::TKind::Object;
        ++P;
        // The empty object is settled before the loop, so a member must follow every comma and
        // {"a":1,} fails.
        if (Take('}'))
            return true;
        do {
            SkipBlanks();
            std::string name;
            // String takes the opening quote for granted, so it is checked here first.
            if (P >= S.size() || S[P] != '"' || !String(name) || !Take(':'))
                return false;
            TJsonValue member;
            if (!Value(member, depth + 1))
                return false;
            // Repeated names are all kept; Find gives the first.
            v.Members.push_back({std::move(name), std::move(member)});
        } while (Take(','));
        return Take('}');
    }

    bool Array(TJsonValue &v, int depth)
    {
        v.Kind = TJsonValue::TKind::Array;
        ++P;
        if (Take(']'))
            return true;
        // As in Object, "[1,]" fails: Value meets the bracket where an item must stand.
        do {
            TJsonValue item;
            if (!Value(item, depth + 1))
                return false;
            v.Items.push_back(std::move(item));
        } while (Take(','));
        return Take(']');
    }

    bool Number(TJsonValue &v)
    {
        const std::size_t start = P;
        auto digits = [this] {
            const std::size_t from = P;
            while (P < S.size() && S[P] >= '0' && S[P] <= '9')
                ++P;
            return P > from;
        };
        if (P < S.size() && S[P] == '-')
            ++P;
        if (!digits())
            return false;
        if (P < S.size() && S[P] == '.') {
            ++P;
            if (!digits())
                return false;
        }
        if (P < S.size() && (S[P] == 'e' || S[P] == 'E')) {
            ++P;
            if (P < S.size() && (S[P] == '+' || S[P] == '-'))
                ++P;
            if (!digits())
                return false;
        }
        v.Kind = TJsonValue::TKind::Number;
        // Kept as written and not converted, so nothing is rounded or overflows here; whoever uses
        // the number has to check its range.
        v.Text = std::string(S.substr(start, P - start));
        return true;
    }

    bool Hex4(char32_t &c)
    {
        // The cursor never passes the end, so this subtraction cannot wrap.
        if (S.size() - P < 4)
            return false;
        c = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = S[P++];
            c <<= 4;
            if (h >= '0' && h <= '9')
                c |= static_cast<char32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                c |= static_cast<char32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                c |= static_cast<char32_t>(h - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Starts on the opening quote and ends behind the closing one. `out` may hold part of the text
    // after a failure.
    bool String(std::string &out)
    {
        ++P; // the opening quote
        while (P < S.size()) {
            const unsigned char b = static_cast<unsigned char>(S[P]);
            if (b == '"') {
                ++P;
                return true;
            }
            if (b < 0x20)
                return false;
            if (b != '\\') {
                char32_t c = 0;
                // Decoded only to check that the bytes are well formed; the bytes themselves are
                // copied unchanged.
                const std::size_t n = DecodeUtf8At(S, P, c);
                if (n == 0)
                    return false;
                out.append(S.substr(P, n));
                P += n;
                continue;
            }
            if (++P >= S.size())
                return false;
            const char e = S[P++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t c = 0;
                if (!Hex4(c))
                    return false;
                // A high surrogate needs a low one right behind it. D83D and DE00 give 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600.
                if (c >= 0xD800 && c <= 0xDBFF) {
                    char32_t low = 0;
                    if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                } else if (c >= 0xDC00 && c <= 0xDFFF) {
                    // A low surrogate on its own is no character and has no well-formed UTF-8.
                    return false;
                }
                AppendUtf8(out, c);
                break;
            }
            default:
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    std::string_view S;
    std::size_t P = 0;
};

} // namespace

// The tree owns its strings, so `text` may go once this returns.
std::optional<TJsonValue> ParseJson(std::string_view text)
{
    return TJsonParser(text).Document();
}

} // namespace veltra
