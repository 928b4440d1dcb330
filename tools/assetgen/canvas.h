// A Cairo drawing surface with the few helpers every picture family shares.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

Rgb hex(uint32_t rgb, double alpha = 1.0);
Rgb mix(Rgb a, Rgb b, double t);
inline Rgb darker(Rgb c, double t = 0.3) {
    return mix(c, {0, 0, 0, c.a}, t);
}
inline Rgb lighter(Rgb c, double t = 0.3) {
    return mix(c, {1, 1, 1, c.a}, t);
}
inline Rgb withAlpha(Rgb c, double a) {
    return {c.r, c.g, c.b, a};
}

// The outline colour of the whole game: a deep blue-black rather than pure black.
inline const Rgb kInk = {0.08, 0.08, 0.12, 1};

struct Pt {
    double x = 0, y = 0;
};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_; }
    Surface take(); // hands the surface over; the canvas is unusable afterwards

    // Coordinate frames. world(): origin at the centre, y up, the picture spanning
    // unitsW x unitsH. pixels(): Cairo's own frame.
    void world(double unitsW, double unitsH);
    void pixels();
    double unitsPerPixel() const;

    void save() { cairo_save(cr_); }
    void restore() { cairo_restore(cr_); }
    void translate(double x, double y) { cairo_translate(cr_, x, y); }
    void rotate(double radians) { cairo_rotate(cr_, radians); }
    void scale(double x, double y) { cairo_scale(cr_, x, y); }

    // Paths.
    void rect(double x, double y, double w, double h);
    void roundRect(double x, double y, double w, double h, double r);
    void ellipse(double cx, double cy, double rx, double ry);
    void circle(double cx, double cy, double r) { ellipse(cx, cy, r, r); }
    void poly(std::initializer_list<Pt> pts, bool close = true);
    void poly(const std::vector<Pt>& pts, bool close = true);
    void moveTo(double x, double y) { cairo_move_to(cr_, x, y); }
    void lineTo(double x, double y) { cairo_line_to(cr_, x, y); }
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
        cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
    }
    void close() { cairo_close_path(cr_); }

    // Painting. outlined() fills the current path and strokes it with the ink colour.
    void source(Rgb c);
    void fill(Rgb c);
    void fillKeep(Rgb c);
    void stroke(Rgb c, double width);
    void strokeKeep(Rgb c, double width);
    void outlined(Rgb fill, double lineWidth, Rgb line = kInk);
    void linearFill(double x0, double y0, double x1, double y1,
                    std::initializer_list<std::pair<double, Rgb>> stops, bool keep = false);
    void radialFill(double cx, double cy, double r,
                    std::initializer_list<std::pair<double, Rgb>> stops, bool keep = false);
    // A thick line with rounded ends and an ink rim: limbs, pipes, barrels.
    void limb(Pt a, Pt b, double width, Rgb c, double rim);
    void clear(Rgb c);

  private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Draws src scaled into dst's rectangle (pixels): contact sheet and composed tests.
void blit(cairo_t* dst, cairo_surface_t* src, double x, double y, double w, double h,
          double alpha = 1.0);

// Horizontal mirror of a whole picture: left-facing sprites are the right-facing ones flipped.
Surface mirrored(cairo_surface_t* src);

} // namespace assetgen
