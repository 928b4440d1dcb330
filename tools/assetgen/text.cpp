/*
 * Loads a font through FreeType, hands it to cairo and draws single lines of text sized by cap
 * height. The constructor measures how tall capitals are, and select uses that ratio to choose a
 * font size. Measuring and drawing both go through select and add the same thickening stroke, so
 * textWidth agrees with the width drawText returns.
 */
#include "text.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace assetgen {

Typeface::Typeface(const std::string& path) {
    if (FT_Init_FreeType(&lib_) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(lib_, path.c_str(), 0, &ft_) != 0) {
        // The destructor does not run when a constructor throws, so the library has to be released
        // here.
        FT_Done_FreeType(lib_);
        throw std::runtime_error("cannot open font " + path);
    }
    face_ = cairo_ft_font_face_create_for_ft_face(ft_, 0);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
    cairo_t* cr = cairo_create(s);
    cairo_set_font_face(cr, face_);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "H", &e);
    // Cairo measures the bearing downwards from the baseline, so the top of the H is negative and
    // the sign is turned.
    capRatio_ = -e.y_bearing / 100.0;
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

void Typeface::select(cairo_t* cr, double cap) const {
    cairo_set_font_face(cr, face_);
    // The stroke adds half its width above and below the capitals, so the glyphs are made smaller
    // by one stroke: for cap 1 they are 0.965 tall and the stroke brings them back to 1.
    double size = (cap - stroke(cap)) / capRatio_;
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, size * kNarrowing, size);
    cairo_set_font_matrix(cr, &m);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

Typeface::~Typeface() {
    // The cairo face refers to ft_, which belongs to lib_, so they go in the reverse order of
    // their creation.
    cairo_font_face_destroy(face_);
    FT_Done_Face(ft_);
    FT_Done_FreeType(lib_);
}

namespace {

struct Flip {
    cairo_t* cr;
    bool yUp;
};

// Hinting would make glyph shapes depend on size in ways neither the atlas nor pictures need.
void setFont(cairo_t* cr, const Typeface& tf, double cap) {
    tf.select(cr, cap);
}

bool frameIsYUp(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return m.yy < 0;
}

// Fills the glyph path thickened by `bold`, opaque first and then faded as one, so the
// overlap of stroke and fill does not show through a translucent colour.
void fillBold(cairo_t* cr, const Rgb& colour, double bold) {
    cairo_push_group(cr);
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr, bold);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, colour.a);
}

} // namespace

double textWidth(Canvas& c, const Typeface& tf, const std::string& s, double cap) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    setFont(cr, tf, cap);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_restore(cr);
    return e.x_advance + Typeface::stroke(cap);
}

double fitCap(Canvas& c, const Typeface& tf, const std::string& s, double cap, double maxWidth) {
    double w = textWidth(c, tf, s, cap);
    // Width grows in proportion to cap, so one scaling is enough: 10 wide at cap 2 with room for 5
    // gives cap 1.
    return w > maxWidth ? cap * maxWidth / w : cap;
}

double drawText(Canvas& c, const Typeface& tf, const std::string& s, Pt at, const TextStyle& st) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    // Glyphs would be upside down in a y-up frame. After this flip y runs down in either case,
    // which the offsets below rely on.
    if (frameIsYUp(cr)) cairo_scale(cr, 1, -1);
    setFont(cr, tf, st.cap);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    const double bold = Typeface::stroke(st.cap);
    double w = e.x_advance + bold;
    double x = (st.align == Align::Left ? 0 : st.align == Align::Centre ? -w / 2 : -w) + bold / 2;
    // For cap 1 the baseline is at 0.4825 and the glyph tops at -0.4825; the stroke widens that to
    // -0.5..0.5.
    double y = (st.cap - bold) / 2; // baseline below the middle of the caps
    // Filling uses up the path, so the shadow and the letters each build their own.
    auto path = [&](double dx, double dy) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + dx, y + dy);
        cairo_text_path(cr, s.c_str());
    };
    if (st.shadow) {
        path(st.cap * 0.06, st.cap * 0.08);
        fillBold(cr, {0, 0, 0, 0.45 * st.fill.a}, bold);
    }
    path(0, 0);
    if (st.outlineWidth > 0) {
        cairo_set_source_rgba(cr, st.outline.r, st.outline.g, st.outline.b, st.outline.a);
        // Half of a stroke falls inside the letter, hence the doubling; adding bold makes
        // outlineWidth show beyond the thickened edge. The fill then covers the inner half.
        cairo_set_line_width(cr, st.outlineWidth * 2 + bold);
        cairo_stroke_preserve(cr);
    }
    fillBold(cr, st.fill, bold);
    cairo_restore(cr);
    return w;
}

} // namespace assetgen
