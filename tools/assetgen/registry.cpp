/*
 * Keeps a map from output path to recipe and turns a recipe into the bytes of its file.
 * Registration comes first, then lookup by path, then production, which either calls the recipe's
 * byte function or draws a picture and encodes it by the asset row's kind. Size and world scale
 * come from the row, so a recipe draws in world units without knowing its pixels.
 */
#include "registry.h"

#include <cmath>
#include <stdexcept>

namespace assetgen {

void Registry::picture(const std::string& path, DrawFn fn, double detail, bool mirror) {
    Recipe r;
    r.draw = std::move(fn);
    r.detail = detail;
    r.mirror = mirror;
    // emplace leaves the first recipe in place, so a repeated path throws instead of silently
    // replacing it.
    if (!recipes_.emplace(path, std::move(r)).second)
        throw std::logic_error("two recipes for " + path);
}

void Registry::facingPair(const std::string& left, const std::string& right, DrawFn fn,
                          double detail) {
    // The right picture copies the function and the left one then takes it; moving it first would
    // leave this recipe empty.
    picture(right, fn, detail, false);
    picture(left, std::move(fn), detail, true);
}

void Registry::bytes(const std::string& path, BytesFn fn) {
    Recipe r;
    r.bytes = std::move(fn);
    if (!recipes_.emplace(path, std::move(r)).second)
        throw std::logic_error("two recipes for " + path);
}

const Recipe* Registry::find(const std::string& path) const {
    auto it = recipes_.find(path);
    return it == recipes_.end() ? nullptr : &it->second;
}

Surface renderPicture(const Recipe& r, const AssetRow& row, const Kit& kit) {
    // A width of 101 at detail 1.5 gives 152 pixels; the floor of 1 avoids an empty canvas.
    int w = std::max(1, int(std::lround(row.width * r.detail)));
    int h = std::max(1, int(std::lround(row.height * r.detail)));
    Canvas c(w, h);
    c.world(1.6 * row.scaleX, 1.6 * row.scaleY);
    r.draw(c, kit);
    Surface s = c.take();
    return r.mirror ? mirrored(s.get()) : std::move(s);
}

Bytes produce(const Recipe& r, const AssetRow& row, const Kit& kit) {
    if (r.bytes) return r.bytes(kit);
    Surface s = renderPicture(r, row, kit);
    if (row.kind == "image/jpeg") return encodeJpeg(s.get(), 92);
    if (row.kind == "image/png") return encodePng(s.get());
    throw std::runtime_error("no encoder for " + row.path + " (" + row.kind + ")");
}

} // namespace assetgen
