// A reader of the JSON the score service writes for its boards: objects, arrays, strings,
// numbers, true, false and null, nested at most a few levels, in a text of bounded size.
// It reads what any service (or anything posing as one) sends without trusting it: a text
// that is not JSON, or nests deeper, is no value at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scores {

struct JsonValue {
    enum class Kind : uint8_t { Null, Bool, Number, Text, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    // A number: its value when it is a whole number within 64 bits (`whole`), else only that
    // it was a number.
    int64_t number = 0;
    bool whole = false;
    std::string text;
    std::vector<JsonValue> items;                          // an array's
    std::vector<std::pair<std::string, JsonValue>> fields; // an object's, in their order

    // An object's field of that name (the first, when a name comes twice), or null.
    const JsonValue* Field(std::string_view name) const;
    // The text or whole number of a field of that kind; nothing for any other.
    std::optional<std::string> TextField(std::string_view name) const;
    std::optional<int64_t> NumberField(std::string_view name) const;
};

// The most levels of arrays and objects inside one another that a text may have.
constexpr int kJsonDeepest = 8;

// The value the whole text holds (white space around it aside), or nothing.
std::optional<JsonValue> ReadJson(std::string_view text);

} // namespace scores
