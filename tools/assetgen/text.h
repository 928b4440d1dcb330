// The game's one typeface (DejaVu Sans Condensed Bold) for text on pictures and the font file.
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

    cairo_font_face_t* face() const { return face_; }
    // Cap height as a fraction of the font size, measured on "H".
    double capRatio() const { return capRatio_; }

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
