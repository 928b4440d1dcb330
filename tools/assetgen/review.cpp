/*
 * Lays finished pictures out on two PNG sheets for checking by eye. One is a labelled grid of
 * everything it is given, each picture fitted into a cell over a checkerboard; the other rebuilds
 * the hero from separate layers, pose by pose, at a fixed scale. Both take sizes from the asset
 * rows, not from the pixels, so pictures of different detail appear in their on-screen
 * proportions. Each draws on one canvas, takes its surface and writes it, throwing if the write
 * fails.
 */
#include "review.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace assetgen {
namespace {

// Fills the area behind a picture so its transparent parts show. The pattern starts at the area's
// own corner, and the last squares are cut to fit: a width of 210 takes 26 full squares and one 2
// wide.
void checker(cairo_t* cr, double x, double y, double w, double h) {
    const double sq = 8;
    for (double yy = y; yy < y + h; yy += sq)
        for (double xx = x; xx < x + w; xx += sq) {
            bool dark = (int(std::floor((xx - x) / sq)) + int(std::floor((yy - y) / sq))) % 2;
            double v = dark ? 0.55 : 0.7;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, xx, yy, std::min(sq, x + w - xx), std::min(sq, y + h - yy));
            cairo_fill(cr);
        }
}

void save(cairo_surface_t* s, const std::string& file) {
    if (cairo_surface_write_to_png(s, file.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file);
}

} // namespace

void writeContactSheet(const std::string& file, const std::vector<Rendered>& pictures,
                       const Kit& kit) {
    const int cellW = 220, cellH = 170, label = 18, cols = 10;
    // Rounds up, so 23 pictures need 3 rows. An empty list gives 0 rows, which the canvas height
    // below raises to 1.
    int rows = int((pictures.size() + cols - 1) / cols);
    Canvas sheet(cols * cellW, std::max(1, rows) * cellH);
    sheet.clear({0.2, 0.2, 0.24, 1});
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Cells fill row by row: picture 23 lands in column 3 of row 2, at x 665 and y 345.
        double x = double(i % cols) * cellW + 5, y = double(i / cols) * cellH + 5;
        double boxW = cellW - 10, boxH = cellH - 10 - label;
        cairo_surface_t* s = pictures[i].picture.get();
        double pw = cairo_image_surface_get_width(s), ph = cairo_image_surface_get_height(s);
        // Show the picture in its on-screen proportions.
        double aspect = pictures[i].row->scaleX / pictures[i].row->scaleY;
        // Fit to the width first, then to the height if that is too tall. In the 210 x 142 box an
        // aspect of 2 gives 210 x 105, while an aspect of 1 gives 142 x 142. The rows must be
        // pictures, because other rows have a scale of 0.
        double w = boxW, h = boxW / aspect;
        if (h > boxH) h = boxH, w = boxH * aspect;
        (void)pw;
        (void)ph;
        double px = x + (boxW - w) / 2, py = y + (boxH - h) / 2;
        checker(sheet.cr(), px, py, w, h);
        blit(sheet.cr(), s, px, py, w, h);
        std::string name = pictures[i].row->path;
        if (name.rfind("data/", 0) == 0) name = name.substr(5);
        TextStyle st;
        st.cap = 10;
        st.align = Align::Left;
        st.fill = {0.95, 0.95, 0.95, 1};
        drawText(sheet, kit.type, name, {x, y + boxH + label / 2.0 + 2}, st);
    }
    Surface out = sheet.take();
    save(out.get(), file);
}

void writeHeroSheet(const std::string& file, const std::vector<Rendered>& pictures,
                    const Kit& kit) {
    std::map<std::string, const Rendered*> byName;
    // The map holds pointers into the caller's list, which has to stay unchanged while the sheet
    // is drawn.
    for (auto& p : pictures) byName[p.row->path] = &p;
    auto get = [&](const std::string& name) -> const Rendered* {
        // A missing layer yields null and is skipped when placed, so the sheet can still be made
        // from a partial set.
        auto it = byName.find("data/" + name + ".png");
        return it == byName.end() ? nullptr : it->second;
    };
    const double ppu = 30;                // pixels per world unit
    const int slotsPerRow = 8, rows = 5;  // poses
    const double slotW = 8, slotH = 10.5; // world units
    Canvas sheet(int(slotsPerRow * slotW * ppu), int(rows * slotH * ppu));
    sheet.clear({0.55, 0.7, 0.85, 1});
    cairo_t* cr = sheet.cr();
    // World to sheet pixels for a slot whose hero stands at x0 with its feet on the ground.
    auto put = [&](const std::string& name, double slotX, double slotY, double wx, double wy) {
        const Rendered* r = get(name);
        if (!r) return;
        double w = 1.6 * r->row->scaleX * ppu, h = 1.6 * r->row->scaleY * ppu;
        // World y points up and sheet y points down, hence the minus sign; wx and wy are offsets
        // from the hero's position to the sprite's centre.
        double cx = slotX + wx * ppu, cy = slotY - wy * ppu;
        blit(cr, r->picture.get(), cx - w / 2, cy - h / 2, w, h);
    };
    struct Pose {
        std::string label;
        int aim, legs; // 0 legs: single picture in `single`
        bool right;
        std::string single;
        double sx, sy; // offset of the single picture from (X, Y)
    };
    std::vector<Pose> poses;
    for (int right = 1; right >= 0; --right) {
        for (int aim = 1; aim <= 5; ++aim)
            poses.push_back({"aim " + std::to_string(aim), aim, 1, bool(right), "", 0, 0});
        // Starts at 2 because the aim poses already show legs 1. Both facings together give 22
        // layered poses.
        for (int legs = 2; legs <= 7; ++legs)
            poses.push_back({"legs " + std::to_string(legs), 1, legs, bool(right), "", 0, 0});
    }
    const double side[2] = {-1, 1};
    for (int right = 1; right >= 0; --right) {
        std::string f = right ? "r" : "l";
        double s = side[right];
        // These single pictures add 7 poses per facing, so the total is 36 and fits the 40 slots.
        poses.push_back({"crouch", 0, 0, bool(right), "hsit" + f, 0, -1});
        poses.push_back({"lying", 0, 0, bool(right), "hl" + f + "1", 0, -1.5});
        poses.push_back({"crawl", 0, 0, bool(right), "hsl" + f + "1", 0, -1.5});
        for (int d = 1; d <= 4; ++d)
            poses.push_back({"die " + std::to_string(d), 0, 0, bool(right),
                             "hd" + f + std::to_string(d), -1 * s, 0});
    }
    for (size_t i = 0; i < poses.size() && i < size_t(slotsPerRow * rows) + 8; ++i) {
        size_t slot = i;
        double slotX = double(slot % slotsPerRow) * slotW * ppu + slotW * ppu / 2;
        // The hero's centre is 6.5 units below the slot's top: 4.2 of them lie under the label,
        // and the street starts 1.9 below the centre.
        double slotY = double(slot / slotsPerRow) * slotH * ppu + 6.5 * ppu; // hero Y
        if (slot / slotsPerRow >= size_t(rows)) break;
        // Street line at the hero's feet.
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.48);
        cairo_rectangle(cr, slotX - slotW * ppu / 2, slotY + 1.9 * ppu, slotW * ppu,
                        (slotH - 8.4) * ppu);
        cairo_fill(cr);
        const Pose& p = poses[i];
        std::string f = p.right ? "r" : "l";
        double s = p.right ? 1 : -1;
        if (p.single.empty()) {
            std::string a = std::to_string(p.aim), l = std::to_string(p.legs);
            // Drawn in creation order: later sprites lie in front.
            put("hbsh" + f + a, slotX, slotY, -0.3 * s, -0.75);
            put("hsh" + f + l, slotX, slotY, -0.2 * s, -1);
            put("hs" + f + l, slotX, slotY, -0.1 * s, -1);
            put("hw" + f + a, slotX, slotY, 0.48 * s, 0.5);
            put("hb" + f + a, slotX, slotY, 0, 1.1);
        } else {
            put(p.single, slotX, slotY, p.sx, p.sy);
        }
        // The hit box on foot, for reference.
        cairo_set_source_rgba(cr, 1, 0, 0, 0.6);
        cairo_set_line_width(cr, 1);
        // Lying and crawling pictures get a box 6 wide and 0.4 high, centred 1.5 lower; the
        // others, crouching included, get 3 x 3.8.
        double hh = p.single.rfind("hl", 0) == 0 || p.single.rfind("hsl", 0) == 0 ? 0.2 : 1.9;
        double hw = hh < 1 ? 3.0 : 1.5;
        double cy = slotY + (hh < 1 ? 1.5 : 0) * ppu;
        cairo_rectangle(cr, slotX - hw * ppu, cy - hh * ppu, 2 * hw * ppu, 2 * hh * ppu);
        cairo_stroke(cr);
        TextStyle st;
        st.cap = 11;
        st.fill = {0, 0, 0, 1};
        drawText(sheet, kit.type, p.label + (p.right ? " R" : " L"), {slotX, slotY - 4.2 * ppu},
                 st);
    }
    Surface out = sheet.take();
    save(out.get(), file);
}

} // namespace assetgen
