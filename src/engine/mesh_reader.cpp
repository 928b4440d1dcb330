/*
 * Parses a text mesh into vertices, triangle indices, bounds and two texture flip flags. Tokens
 * walks the bytes once without copying them, and parseMesh asks for words in file order, relying
 * on || to go left to right and stop at the first failure. A failed parse returns an empty mesh
 * with a reason; whatever follows the last triangle is not read.
 */
#include "engine/readers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

class Tokens {
  public:
    explicit Tokens(std::string_view text) : text_(text) {}

    std::string_view next() {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
        size_t start = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    bool number(float& out) {
        auto t = next();
        if (t.empty()) return false;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        // The whole token must be used, so "1.5x" fails. from_chars accepts "inf" and "nan", which
        // isfinite then refuses.
        return ec == std::errc() && end == t.data() + t.size() && std::isfinite(out);
    }
    bool count(uint32_t& out) {
        auto t = next();
        if (t.empty()) return false;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && end == t.data() + t.size();
    }
    // Each remaining item needs at least `tokens` tokens of at least one character and
    // a separator, which bounds any count before memory is reserved for it.
    bool couldHold(uint32_t items, uint32_t tokens) const {
        // Three vertices of five tokens give 3 * 5 * 2 = 30, so at least 29 characters must be
        // left. The product is taken in 64 bits so that a huge count cannot wrap and pass.
        return uint64_t(items) * tokens * 2 <= text_.size() - pos_ + 1;
    }

  private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

Parsed<MeshData> parseMesh(std::span<const uint8_t> bytes) {
    Tokens in(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (in.next() != "KORVANTA-MESH" || in.next() != "1") return {{}, "not a KORVANTA-MESH 1 file"};
    MeshData mesh;
    uint32_t n = 0;
    if (in.next() != "vertices" || !in.count(n) || n == 0 || !in.couldHold(n, 5))
        return {{}, "bad vertex count"};
    mesh.vertices.resize(n);
    for (auto& v : mesh.vertices)
        if (!in.number(v.x) || !in.number(v.y) || !in.number(v.z) || !in.number(v.u) ||
            !in.number(v.v))
            return {{}, "bad vertex"};
    uint32_t m = 0;
    if (in.next() != "triangles" || !in.count(m) || !in.couldHold(m, 3))
        return {{}, "bad triangle count"};
    mesh.indices.resize(size_t(m) * 3);
    // Every index kept names an existing vertex. A count of zero triangles is accepted and skips
    // this loop.
    for (auto& i : mesh.indices)
        if (!in.count(i) || i >= n) return {{}, "bad triangle index"};

    // n is at least 1 here, so a first vertex exists. The strict comparisons below keep the
    // earliest vertex on a tie.
    const MeshVertex* left = &mesh.vertices[0];
    const MeshVertex* right = left;
    const MeshVertex* top = left;
    const MeshVertex* bottom = left;
    for (const auto& v : mesh.vertices) {
        if (v.x < left->x) left = &v;
        if (v.x > right->x) right = &v;
        if (v.y > top->y) top = &v;
        if (v.y < bottom->y) bottom = &v;
    }
    mesh.minX = left->x;
    mesh.maxX = right->x;
    mesh.minY = bottom->y;
    mesh.maxY = top->y;
    // A plain quad has u growing to the right and v growing downwards (y up).
    mesh.flipX = left->u > right->u;
    // With v = 0 at the top and 1 at the bottom, 0 > 1 leaves flipY false; the reverse gives 1 > 0
    // and sets it.
    mesh.flipY = top->v > bottom->v;
    return {std::move(mesh), {}};
}

} // namespace engine
