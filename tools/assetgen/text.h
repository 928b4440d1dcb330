// The game's one typeface for text on pictures and the font file: DejaVu Sans Condensed Bold
// squeezed into a tall, narrow display face, since every printed text is laid out for one.
#pragma once

#include "canvas.h"

#include <string>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_font_face cairo_font_face_t;

namespace assetgen {

class Typeface {
  public:
    explicit Typeface(const std::string& path); // throws when the file cannot be used
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // Glyphs are drawn this much narrower than the source font's, and their strokes are
    // thickened by emboldenRatio() times the cap height so the narrowed stems stay bold.
    static constexpr double kNarrowing = 0.56;
    static constexpr double kEmbolden = 0.035;

    cairo_font_face_t* face() const { return face_; }
    // Cap height as a fraction of the font size, measured on "H".
    double capRatio() const { return capRatio_; }
    // Selects the face on cr so that capitals, thickened stroke included, are `cap` tall.
    void select(cairo_t* cr, double cap) const;
    // Line width of the thickening stroke for that cap height.
    static double stroke(double cap) { return cap * kEmbolden; }

  private:
    FT_Library lib_ = nullptr;
    FT_Face ft_ = nullptr;
    cairo_font_face_t* face_ = nullptr;
    double capRatio_ = 0.73;
};

enum class Align { Left, Centre, Right };

struct TextStyle {
    double cap = 1.0; // cap height in the canvas's current units
    Rgb fill = {1, 1, 1, 1};
    Rgb outline = kInk;
    double outlineWidth = 0; // 0: no outline
    Align align = Align::Centre;
    bool shadow = false;
};

// Draws one line with its baseline... no: with its caps vertically centred on at.y, in the
// canvas's current frame (y up or y down alike). Returns the width in the same units.
double drawText(Canvas& c, const Typeface& tf, const std::string& s, Pt at, const TextStyle& st);
double textWidth(Canvas& c, const Typeface& tf, const std::string& s, double cap);
// Largest cap height <= cap for which s fits in maxWidth.
double fitCap(Canvas& c, const Typeface& tf, const std::string& s, double cap, double maxWidth);

} // namespace assetgen
