/*
 * Wraps a Cairo image surface and its context for drawing pictures in code. A caller usually picks
 * a coordinate frame, builds a path with the shape methods, then paints it; plain painting uses up
 * the path, while the keep variants leave it for another pass. Shapes add to the current path, so
 * order matters. The canvas owns both Cairo objects until take() gives the surface away. The free
 * functions at the end work on finished surfaces.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

// Takes red from the top byte and blue from the lowest: 0xff8000 gives 1, about 0.502 and 0. Alpha
// comes only from the second argument.
Rgb hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// A t of 0 gives a and 1 gives b. It is not clamped, and alpha is blended too.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

// The null checks matter after take(), which clears both pointers.
Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

Surface Canvas::take() {
    // The context goes first, since it holds its own reference to the surface, and the flush
    // completes pending drawing before the pixels are handed over.
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_flush(surface_);
    Surface s(surface_);
    surface_ = nullptr;
    return s;
}

void Canvas::world(double unitsW, double unitsH) {
    // Starting from identity makes the frame replace any earlier transform. On a 128 pixel square
    // with 4 by 4 units, one unit is 32 pixels and the origin lands at pixel (64, 64); the
    // negative factor turns y upward.
    cairo_identity_matrix(cr_);
    cairo_translate(cr_, width_ / 2.0, height_ / 2.0);
    cairo_scale(cr_, width_ / unitsW, -height_ / unitsH);
}

void Canvas::pixels() {
    cairo_identity_matrix(cr_);
}

// Measures one horizontal device pixel in current units, so the 32 pixel scale above gives 1/32. A
// separate vertical scale is not considered.
double Canvas::unitsPerPixel() const {
    double x = 1, y = 0;
    cairo_device_to_user_distance(cr_, &x, &y);
    return std::hypot(x, y);
}

void Canvas::rect(double x, double y, double w, double h) {
    cairo_rectangle(cr_, x, y, w, h);
}

void Canvas::roundRect(double x, double y, double w, double h, double r) {
    // Negative sizes are turned round by moving the corner before the sign flips: x 3 with w -2
    // becomes x 1 with w 2.
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    // Limiting the radius to half the shorter side keeps the corner arcs from overlapping.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Canvas::ellipse(double cx, double cy, double rx, double ry) {
    // A zero scale would make the matrix singular and put the context in an error state.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    // Restoring drops the scaling but keeps the path, so a later stroke has the same pen width all
    // round.
    cairo_restore(cr_);
}

void Canvas::poly(std::initializer_list<Pt> pts, bool closed) {
    poly(std::vector<Pt>(pts), closed);
}

void Canvas::poly(const std::vector<Pt>& pts, bool closed) {
    if (pts.empty()) return;
    cairo_new_sub_path(cr_);
    cairo_move_to(cr_, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x, pts[i].y);
    if (closed) cairo_close_path(cr_);
}

void Canvas::source(Rgb c) {
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
}

void Canvas::fill(Rgb c) {
    source(c);
    cairo_fill(cr_);
}

void Canvas::fillKeep(Rgb c) {
    source(c);
    cairo_fill_preserve(cr_);
}

void Canvas::stroke(Rgb c, double width) {
    source(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::strokeKeep(Rgb c, double width) {
    source(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke_preserve(cr_);
}

void Canvas::outlined(Rgb fillColour, double lineWidth, Rgb line) {
    fillKeep(fillColour);
    stroke(line, lineWidth);
}

void Canvas::linearFill(double x0, double y0, double x1, double y1,
                        std::initializer_list<std::pair<double, Rgb>> stops, bool keep) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    cairo_set_source(cr_, p);
    keep ? cairo_fill_preserve(cr_) : cairo_fill(cr_);
    // The context holds its own reference to the pattern, so only the local one is released here.
    cairo_pattern_destroy(p);
}

void Canvas::radialFill(double cx, double cy, double r,
                        std::initializer_list<std::pair<double, Rgb>> stops, bool keep) {
    // Beyond radius r Cairo continues the last stop's colour, so a path larger than the gradient
    // is still painted.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    for (auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    cairo_set_source(cr_, p);
    keep ? cairo_fill_preserve(cr_) : cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

void Canvas::limb(Pt a, Pt b, double width, Rgb c, double rim) {
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    source(kInk);
    // The rim is a wider stroke underneath: width 0.3 with rim 0.05 lays 0.4 of ink. The round
    // caps come from the constructor.
    cairo_set_line_width(cr_, width + 2 * rim);
    cairo_stroke_preserve(cr_);
    source(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::clear(Rgb c) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    // The source operator replaces pixels instead of blending, so a transparent colour really
    // erases.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    source(c);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void blit(cairo_t* dst, cairo_surface_t* src, double x, double y, double w, double h,
          double alpha) {
    int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    if (sw <= 0 || sh <= 0) return;
    cairo_save(dst);
    cairo_translate(dst, x, y);
    cairo_scale(dst, w / sw, h / sh);
    cairo_set_source_surface(dst, src, 0, 0);
    // The filter belongs to the source pattern, so it is set after the surface has become the
    // source.
    cairo_pattern_set_filter(cairo_get_source(dst), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(dst, alpha);
    cairo_restore(dst);
}

Surface mirrored(cairo_surface_t* src) {
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    Canvas c(w, h);
    // Together these map x to w - x, so the left edge lands on the right and the picture stays
    // within the canvas.
    cairo_translate(c.cr(), w, 0);
    cairo_scale(c.cr(), -1, 1);
    cairo_set_source_surface(c.cr(), src, 0, 0);
    cairo_paint(c.cr());
    return c.take();
}

} // namespace assetgen
