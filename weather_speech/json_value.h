// A small JSON reader for documents that come from the network. Standard C++
// only, so the readers built on it can be fuzzed without Qt. Nesting is
// bounded, strings come out as well-formed UTF-8, and anything that is not
// one complete JSON text gives no value at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

struct TJsonMember;

struct TJsonValue {
    enum class TKind { Null, Bool, Number, String, Array, Object };
    TKind Kind = TKind::Null;
    bool Bool = false;
    std::string Text; // a string's value, or a number as written
    std::vector<TJsonValue> Items;
    std::vector<TJsonMember> Members;

    bool IsArray() const { return Kind == TKind::Array; }
    bool IsObject() const { return Kind == TKind::Object; }
    bool IsString() const { return Kind == TKind::String; }
    // The first member named `key` of an object; null otherwise.
    const TJsonValue *Find(std::string_view key) const;
    // Item `i` of an array; null when out of range or not an array.
    const TJsonValue *At(std::size_t i) const;
};

struct TJsonMember {
    std::string Name;
    TJsonValue Value;
};

inline constexpr int kJsonMaxDepth = 64;

std::optional<TJsonValue> ParseJson(std::string_view text);

} // namespace veltra
