// The generated assets: every listed file exists, the engine's own loaders accept it, pictures
// have their sprite's proportions and put objects where their hit boxes are, and the generator
// gives the same bytes on every run. Sounds: sound_test.cpp; texts: layout_test.cpp.

#include "engine/context.h"
#include "engine/engine.h"
#include "engine/readers.h"
#include "files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Row {
    std::string path, kind;
    double scaleX = 0, scaleY = 0;
    int width = 0, height = 0;
};

fs::path sourceDir() {
    if (const char* env = std::getenv("KORVANTA_SOURCE_DIR")) return env;
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

std::vector<Row> assetList() {
    std::ifstream in(sourceDir() / "tools/assetgen/assets.tsv");
    std::vector<Row> rows;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string s; std::getline(ss, s, '\t');) f.push_back(s);
        Row r;
        r.path = f.at(0);
        r.kind = f.at(1);
        if (f.at(2) != "-") {
            r.scaleX = std::stod(f.at(2));
            r.scaleY = std::stod(f.at(3));
            auto x = f.at(4).find('x');
            r.width = std::stoi(f.at(4).substr(0, x));
            r.height = std::stoi(f.at(4).substr(x + 1));
        }
        rows.push_back(r);
    }
    return rows;
}

// Opaque extent of a picture, in rows from the top (alpha at least half).
struct Extent {
    int top = -1, bottom = -1, height = 0;
};

Extent opaqueRows(const fs::path& file) {
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (!raw) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    Extent e;
    e.height = s->h;
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] >= 128) {
                if (e.top < 0) e.top = y;
                e.bottom = y;
                break;
            }
    }
    SDL_FreeSurface(s);
    return e;
}

// A picture's pixels, RGBA, row by row from the top.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[size_t(y * width + x) * 4]; }
};

Pixels readPixels(const fs::path& file) {
    Pixels p;
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    p.width = s->w;
    p.height = s->h;
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        p.rgba.insert(p.rgba.end(), row, row + s->w * 4);
    }
    SDL_FreeSurface(s);
    return p;
}

class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::EngineConfig config;
        config.assetRoot = fs::current_path();
        config.clock = &clock;
        eng = std::make_unique<engine::Engine>(config);
        binding = std::make_unique<engine::EngineBinding>(*eng);
    }
    engine::ManualClock clock;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::EngineBinding> binding;
};

TEST_F(AssetsTest, EveryListedFileLoadsWithTheEngine) {
    auto rows = assetList();
    ASSERT_EQ(rows.size(), 426u);
    Handle camera = iCameraCreate(0, 0, 1.0f, 1.0f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        ASSERT_TRUE(fs::exists(r.path));
        if (r.kind.rfind("image/", 0) == 0) {
            Handle t = iTextureCreate(r.path);
            auto view = eng->texture(t);
            ASSERT_TRUE(view.loaded);
            if (r.scaleX > 0) {
                EXPECT_GE(view.width, r.width);
                EXPECT_GE(view.height, r.height);
                double want = r.scaleX / r.scaleY, got = double(view.width) / view.height;
                EXPECT_NEAR(got / want, 1.0, 0.03);
            }
        } else if (r.kind == "font") {
            EXPECT_TRUE(eng->fontLoaded(iFontCreate(r.path, camera)));
        } else if (r.kind == "mesh") {
            EXPECT_TRUE(eng->meshLoaded(iSpriteCreate(r.path, camera)));
        } else if (r.kind == "audio/wav") {
            EXPECT_TRUE(eng->sound(iSoundCreate(r.path, 0)).loaded);
        } else if (r.kind == "audio/ogg") {
            EXPECT_TRUE(eng->sound(iSoundOggCreate(r.path, 0, 0)).loaded);
        } else {
            ADD_FAILURE() << "unknown kind " << r.kind;
        }
    }
}

TEST(Assets, FontCoversPrintableAsciiAtTheStatedCapHeight) {
    auto bytes = readAll("data/_font/Haettenschweiler.wid");
    auto font = engine::parseWid(bytes);
    ASSERT_TRUE(font.value) << font.error;
    EXPECT_EQ(font.value->glyphs.size(), 95u);
    EXPECT_EQ(font.value->capHeightPx, 48u);
    for (const auto& g : font.value->glyphs) {
        if (g.codepoint == 'H') {
            EXPECT_NEAR(g.height, 48, 3); // caps fill the cap height
            EXPECT_NEAR(g.bearingY + g.height, int(font.value->baselinePx), 2); // on the baseline
        }
        if (g.codepoint != ' ') {
            EXPECT_GT(g.width, 0) << char(g.codepoint);
        }
    }
}

// Where the opaque part of an object's picture begins and ends, in world y, against what the
// game expects there: a thing's top is what others stand on, its bottom is the street.
TEST(Assets, ObjectsSitOnTheirHitBoxes) {
    struct Case {
        const char* file;
        double spriteY, scaleY; // sprite centre and scale for an object whose box centre is y
        double top, bottom;     // expected world y of the opaque top and bottom
    };
    const double street = -9.9;
    const Case cases[] = {
        {"data/box.png", -8.2, 6.4, -6.8, street},       // box centre -8, half height 1.2
        {"data/BlackCar.png", -8.0, 3.2, -7.0, street},  // half height 1.0
        {"data/YellowCar.png", -8.0, 3.5, -7.5, street}, // half height 0.5
        {"data/Truck.png", -6.4, 5.9, -4.6, street},     // half height 3.4
        {"data/LowBeam.png", -6.0, 5.25, -2.5, street},  // beam at ground + 5, half 0.5
        {"data/hsr1.png", -9.0, 1.75, -7.6, street},     // hero legs: soles at Y - 1.9
        {"data/hlr1.png", -9.5, 2.5, -9.3, street},      // lying: Y 1.5 lower, body on the street
        {"data/hslr1.png", -9.5, 2.5, -9.3, street},
        {"data/terr1sr1.png", -8.2, 3.0, -6.7, -9.7}, // terrorist box half height 1.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Extent e = opaqueRows(c.file);
        ASSERT_GT(e.height, 0);
        double unitsPerRow = 1.6 * c.scaleY / e.height;
        double top = c.spriteY + 0.8 * c.scaleY - e.top * unitsPerRow;
        double bottom = c.spriteY + 0.8 * c.scaleY - (e.bottom + 1) * unitsPerRow;
        EXPECT_NEAR(bottom, c.bottom, 0.12);
        if (std::string(c.file).find("h") != 5) { // the hero's pictures reach above the box
            EXPECT_NEAR(top, c.top, 0.15);
        }
    }
}

// The HUD's pieces where the game places them (hud.cpp): nothing drawn is cut off by the
// top of the view, the lives figure's head included.
TEST(Assets, TheHudStaysInsideTheView) {
    struct Case {
        const char* file;
        double y, scaleY;
    };
    std::vector<Case> cases = {{"data/energy5.png", 10.3, 2.2}, {"data/sw10.png", 10.6, 1.75}};
    static const std::vector<std::string> lives = [] {
        std::vector<std::string> files;
        for (int l = 0; l <= 9; ++l) files.push_back("data/LF" + std::to_string(l) + ".png");
        return files;
    }();
    for (const std::string& f : lives) cases.push_back({f.c_str(), 11, 1.6});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Extent e = opaqueRows(c.file);
        ASSERT_GT(e.height, 0);
        const double top = c.y + 0.8 * c.scaleY - e.top * 1.6 * c.scaleY / e.height;
        EXPECT_LT(top, 11.98);
    }
}

// The help pages list keys and what they do: on each page the descriptions start in one
// column, however wide each key is.
TEST(Assets, HelpDescriptionsStartInOneColumn) {
    for (int page = 1; page <= 8; ++page) {
        SCOPED_TRACE(page);
        const Pixels p = readPixels("data/over" + std::to_string(page) + ".png");
        ASSERT_GT(p.width, 0);
        const double pxPerUnit = p.width / 16.0; // the page is 16 x 11.2 units
        const auto light = [&](int x, int y) {
            const uint8_t* c = p.at(x, y);
            return c[3] >= 160 && c[0] >= 0xb0 && c[1] >= 0xb0 && c[2] >= 0xb0;
        };
        std::vector<int> starts; // of the lines that do not begin at the left margin
        for (int line = 0; line < 8; ++line) {
            const double y = 3.0 - 1.1 * line; // the line's middle, up from the page's centre
            const int y0 = int((5.6 - y - 0.25) * pxPerUnit),
                      y1 = int((5.6 - y + 0.25) * pxPerUnit);
            int first = p.width;
            for (int yy = std::max(0, y0); yy < std::min(p.height, y1); ++yy)
                for (int x = 0; x < first; ++x)
                    if (light(x, yy)) first = x;
            const double x = first / pxPerUnit - 8.0;
            if (first < p.width && x > -7.0) starts.push_back(first);
        }
        if (starts.empty()) continue;
        const auto [lo, hi] = std::minmax_element(starts.begin(), starts.end());
        EXPECT_LE(*hi - *lo, int(0.1 * pxPerUnit)) << "descriptions from " << *lo << " to " << *hi;
    }
}

TEST(Assets, GeneratorGivesTheSameBytesOnEveryRun) {
    fs::path again = fs::temp_directory_path() / ("assetgen-again-" + std::to_string(::getpid()));
    fs::remove_all(again);
    std::string cmd = "./assetgen --out " + again.string() + " --list " +
                      (sourceDir() / "tools/assetgen/assets.tsv").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const Row& r : assetList()) {
        SCOPED_TRACE(r.path);
        EXPECT_TRUE(readAll(r.path) == readAll(again / r.path));
    }
    fs::remove_all(again);
}

} // namespace
