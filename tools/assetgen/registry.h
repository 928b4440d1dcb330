// Every generated file is a recipe keyed by its path in the asset list.
#pragma once

#include "canvas.h"
#include "formats.h"
#include "text.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

// What recipes share: the typeface (read once, used by every thread).
struct Kit {
    const Typeface& type;
};

// One line of assets.tsv.
struct AssetRow {
    std::string path;
    std::string kind;
    double scaleX = 0, scaleY = 0; // 0 when the file is no picture
    int width = 0, height = 0;     // pixels at 800 x 600
};

// Pictures are drawn in world units as they appear on screen: the canvas spans
// 1.6 * scale_x by 1.6 * scale_y units, origin at the sprite's centre, y up.
using DrawFn = std::function<void(Canvas&, const Kit&)>;
using BytesFn = std::function<Bytes(const Kit&)>;

struct Recipe {
    DrawFn draw;
    double detail = 1.0; // pixels per pixel at 800 x 600
    bool mirror = false; // draw facing right, then flip: the left-facing picture
    BytesFn bytes;
};

class Registry {
  public:
    void picture(const std::string& path, DrawFn fn, double detail = 1.0, bool mirror = false);
    // The facing pair: `right` is registered as drawn and `left` as its mirror image.
    void facingPair(const std::string& left, const std::string& right, DrawFn fn,
                    double detail = 1.0);
    void bytes(const std::string& path, BytesFn fn);
    const Recipe* find(const std::string& path) const;

  private:
    std::map<std::string, Recipe> recipes_;
};

// Draws a picture recipe at its generated size.
Surface renderPicture(const Recipe& r, const AssetRow& row, const Kit& kit);
// Encodes any recipe into the bytes of its file.
Bytes produce(const Recipe& r, const AssetRow& row, const Kit& kit);

// The families, one file each.
void addHero(Registry& r);
void addTerrorists(Registry& r);
void addProps(Registry& r);
void addScenery(Registry& r);
void addHud(Registry& r);
void addEffects(Registry& r);
void addPickups(Registry& r);
void addMenus(Registry& r);
void addHelpPages(Registry& r);
void addScreens(Registry& r);
void addFont(Registry& r);
void addSounds(Registry& r);
void addMusic(Registry& r);

} // namespace assetgen
