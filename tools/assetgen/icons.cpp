// The icon: a dusk sky over a dark city skyline with the game's red target ring, in the
// palette of the city levels. Small sizes drop the windows, which would only blur.
#include "icons.h"

#include "canvas.h"

namespace assetgen {

Bytes drawAppIcon(int size) {
    Canvas c(size, size);
    c.world(2, 2); // x and y -1..1, y up
    const double line = size >= 48 ? 0.05 : 0.09;

    c.roundRect(-0.94, -0.94, 1.88, 1.88, 0.32);
    c.linearFill(0, 0.94, 0, -0.94, {{0, hex(0x1b2550)}, {0.55, hex(0x8a3a5c)}, {1, hex(0xf08a2c)}},
                 true);
    c.stroke(kInk, line);

    // Skyline, clipped to the rounded square.
    c.save();
    c.roundRect(-0.9, -0.9, 1.8, 1.8, 0.28);
    cairo_clip(c.cr());
    struct Tower {
        double x, w, h;
    };
    const Tower towers[] = {{-0.95, 0.36, 0.55}, {-0.6, 0.3, 0.95},  {-0.31, 0.34, 0.7},
                            {0.02, 0.26, 1.15},  {0.27, 0.34, 0.62}, {0.6, 0.4, 0.85}};
    for (const auto& t : towers) c.rect(t.x, -1, t.w, t.h + 0.05);
    c.fill(hex(0x141626));
    if (size >= 48) {
        for (const auto& t : towers)
            for (double y = -0.85; y < -0.95 + t.h - 0.1; y += 0.14)
                for (double x = t.x + 0.07; x < t.x + t.w - 0.08; x += 0.12)
                    c.rect(x, y, 0.05, 0.06);
        c.fill(hex(0xf7d36b, 0.85));
    }
    c.restore();

    // Target ring and cross hairs.
    const Rgb red = hex(0xe0322a);
    c.circle(0.08, 0.28, 0.42);
    c.stroke(kInk, line * 2.6);
    c.circle(0.08, 0.28, 0.42);
    c.stroke(red, line * 1.4);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        c.moveTo(0.08 + dx * 0.2, 0.28 + dy * 0.2);
        c.lineTo(0.08 + dx * 0.6, 0.28 + dy * 0.6);
    }
    c.stroke(red, line * 1.4);
    c.circle(0.08, 0.28, line * 1.2);
    c.fill(red);
    return encodePng(c.take().get());
}

} // namespace assetgen
