/*
 * Reads a whole JSON text into a tree of JsonValue by recursive descent, and looks fields up in
 * that tree. ReadJson runs a Reader once: Value looks at the next character and hands over to
 * Object, Array, String or Number, and the first two call Value again for what they hold. All of
 * them move one shared position forward. A false from one of them passes up unchanged and ends the
 * read, so a failed part need not restore the position or clear what it wrote.
 */
#include "scores/json_reader.h"

#include <limits>

namespace scores {

namespace {

class Reader {
  public:
    explicit Reader(std::string_view text) : s_(text) {}

    std::optional<JsonValue> Whole() {
        JsonValue v;
        if (!Value(v, 0)) return std::nullopt;
        Space();
        // Only white space may follow the value, so "1 2" is refused.
        if (at_ != s_.size()) return std::nullopt;
        return v;
    }

  private:
    void Space() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    bool Take(char c) {
        if (at_ >= s_.size() || s_[at_] != c) return false;
        ++at_;
        return true;
    }
    // Near the end substr gives a shorter piece, which cannot equal the word. Nothing is consumed
    // on a mismatch.
    bool Word(std::string_view word) {
        if (s_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    bool Value(JsonValue& v, int depth) {
        Space();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{' || c == '[') {
            // The outermost value has depth 0, so at most kJsonDeepest containers can be nested.
            // This bounds the recursion, and with it the stack a hostile or broken text can use.
            if (depth >= kJsonDeepest) return false;
            return c == '{' ? Object(v, depth + 1) : Array(v, depth + 1);
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::Text;
            return String(v.text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) return Number(v);
        v.kind = JsonValue::Kind::Bool;
        // The assignment is also the result, true. What follows the word is left to the caller, so
        // "truex" fails there.
        if (Word("true")) return v.flag = true;
        if (Word("false")) return true;
        v.kind = JsonValue::Kind::Null;
        return Word("null");
    }

    bool Object(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Object;
        ++at_;
        Space();
        if (Take('}')) return true;
        for (;;) {
            Space();
            std::string name;
            // A name is required after each comma, so a trailing one, as in {"a":1,}, fails here.
            if (!String(name)) return false;
            Space();
            if (!Take(':')) return false;
            JsonValue field;
            if (!Value(field, depth)) return false;
            // A repeated name is kept as a further entry, in the order of the text.
            v.fields.emplace_back(std::move(name), std::move(field));
            Space();
            if (Take('}')) return true;
            if (!Take(',')) return false;
        }
    }

    bool Array(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Array;
        ++at_;
        Space();
        if (Take(']')) return true;
        for (;;) {
            JsonValue item;
            // After a comma a value must come: in [1,] Value meets ']' and fails.
            if (!Value(item, depth)) return false;
            v.items.push_back(std::move(item));
            Space();
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }

    bool Digits() {
        const size_t from = at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
        // At least one digit is required, which refuses "-", "1." and "1e".
        return at_ > from;
    }

    // JSON's number grammar; the value is kept only for a whole number that fits.
    bool Number(JsonValue& v) {
        v.kind = JsonValue::Kind::Number;
        const size_t from = at_;
        const bool negative = Take('-');
        const size_t digits = at_;
        if (!Digits()) return false;
        // A leading zero may only stand alone: "0" and "0.5" pass, "01" does not.
        if (s_[digits] == '0' && at_ - digits > 1) return false;
        bool whole = true;
        if (Take('.')) {
            whole = false;
            if (!Digits()) return false;
        }
        if (Take('e') || Take('E')) {
            whole = false;
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        // Such a number is still valid JSON, so the read goes on, but v.whole is not set and
        // NumberField gives nothing for it. By form alone, 1.0 and 1e2 count as not whole.
        if (!whole || at_ - from > 19) return true;
        int64_t value = 0;
        for (size_t i = digits; i < at_; ++i) {
            const int d = s_[i] - '0';
            // Tests before multiplying, since signed overflow is undefined. With value
            // 922337203685477580, a last digit of 7 just reaches the largest int64_t and passes;
            // with 8 the bound is one lower and the number is left without a value.
            if (value > (std::numeric_limits<int64_t>::max() - d) / 10) return true;
            value = value * 10 + d;
        }
        v.number = negative ? -value : value;
        v.whole = true;
        return true;
    }

    // Writes one to four bytes by the size of the code: the first byte marks the length, and the
    // others carry six bits each. 0xe9 becomes c3 a9, and 0x20ac becomes e2 82 ac.
    static void PutUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    std::optional<uint32_t> Hex4() {
        // The position never passes the end, so the subtraction cannot wrap.
        if (s_.size() - at_ < 4) return std::nullopt;
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return code;
    }

    // "\uXXXX", after the backslash and the u; a high surrogate takes its low one with it.
    bool Escaped(std::string& out) {
        auto code = Hex4();
        if (!code) return false;
        // A low surrogate with no high one before it stands for no character.
        if (*code >= 0xdc00 && *code <= 0xdfff) return false;
        if (*code >= 0xd800 && *code <= 0xdbff) {
            if (!Word("\\u")) return false;
            const auto low = Hex4();
            if (!low || *low < 0xdc00 || *low > 0xdfff) return false;
            code = 0x10000 + ((*code - 0xd800) << 10) + (*low - 0xdc00);
        }
        PutUtf8(out, *code);
        return true;
    }

    // Reads from the opening quote through the closing one and appends the unescaped text to out,
    // which the caller passes in empty.
    bool String(std::string& out) {
        if (!Take('"')) return false;
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            if (c == '"') return true;
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // and be refused as control characters. Those bytes are copied as they are, with no
            // check of their encoding.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size()) return false;
            // The two strings run in parallel: 'n' is at index 5 of kFrom, and the line feed at
            // index 5 of kTo.
            static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
            const char e = s_[at_++];
            if (const auto known = kFrom.find(e); known != std::string_view::npos)
                out += kTo[known];
            else if (e != 'u' || !Escaped(out))
                return false;
        }
        // The text ended before the closing quote.
        return false;
    }

    // A view, so the text must outlive the Reader.
    std::string_view s_;
    size_t at_ = 0;
};

} // namespace

// A linear search in which the first of repeated names wins. The pointer is into fields, so it
// lasts only while this value lives and its fields are not changed.
const JsonValue* JsonValue::Field(std::string_view name) const {
    for (const auto& [key, value] : fields)
        if (key == name) return &value;
    return nullptr;
}

// A missing field and one of another kind, null included, give the same empty result.
std::optional<std::string> JsonValue::TextField(std::string_view name) const {
    const JsonValue* v = Field(name);
    if (!v || v->kind != Kind::Text) return std::nullopt;
    return v->text;
}

std::optional<int64_t> JsonValue::NumberField(std::string_view name) const {
    const JsonValue* v = Field(name);
    // A fraction, an exponent or a number too large to hold is treated like a missing field, never
    // rounded.
    if (!v || v->kind != Kind::Number || !v->whole) return std::nullopt;
    return v->number;
}

std::optional<JsonValue> ReadJson(std::string_view text) {
    return Reader(text).Whole();
}

} // namespace scores
