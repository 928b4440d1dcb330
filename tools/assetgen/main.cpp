// assetgen: draws every picture and synthesises every sound, the music and the font the game
// loads, exactly as listed in assets.tsv.
//
//   assetgen --out DIR [--list FILE]          write DIR/data/... and DIR/sound/...
//   assetgen --contact-sheet FILE.png [--out DIR] [--filter TEXT] [--hero-sheet FILE.png]
//   assetgen --icons DIR                      write DIR/hicolor/NxN/apps/korvanta.png

#include "asset_list.h"
#include "icons.h"
#include "registry.h"
#include "review.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Turns the command line into one of three runs: icons only, the full set of listed assets, or
// review sheets. Outside the icon run, each row of the asset list is matched by path to a recipe
// in the registry, and rows and recipes then share one index. The rendering is spread over threads
// by parallelFor, whose workers share the rows, the recipes and the kit. Errors travel as
// exceptions up to main, which prints them and returns 1.
struct Options {
    std::string out, list, contactSheet, heroSheet, filter, icons;
};

Options parseArgs(int argc, char** argv) {
    Options o;
    // The default list is looked up beside this source file, at the path the compiler saw when
    // building; --list replaces it.
    o.list = (fs::path(__FILE__).parent_path() / "assets.tsv").string();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances the loop's own i, so the value just taken is not parsed again as an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--out")
            o.out = value();
        else if (a == "--list")
            o.list = value();
        else if (a == "--contact-sheet")
            o.contactSheet = value();
        else if (a == "--hero-sheet")
            o.heroSheet = value();
        else if (a == "--filter")
            o.filter = value();
        else if (a == "--icons")
            o.icons = value();
        else
            throw std::runtime_error("unknown argument " + a);
    }
    // --list and --filter only modify a run, so neither is enough without an output to produce.
    if (o.out.empty() && o.contactSheet.empty() && o.heroSheet.empty() && o.icons.empty())
        throw std::runtime_error("usage: assetgen --out DIR [--list FILE] | --contact-sheet FILE");
    return o;
}

// Writes to a sibling .tmp file and renames it, so a failed write throws before the final name is
// touched. The inner scope closes the stream, flushing it, ahead of the rename.
void writeFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

Registry buildRegistry() {
    Registry r;
    addHero(r);
    addTerrorists(r);
    addProps(r);
    addScenery(r);
    addHud(r);
    addEffects(r);
    addPickups(r);
    addMenus(r);
    addHelpPages(r);
    addScreens(r);
    addFont(r);
    addSounds(r);
    addMusic(r);
    return r;
}

// Runs fn(i) for i in 0..n-1 on every core; the first failure is rethrown.
template <class Fn> void parallelFor(size_t n, Fn fn) {
    // Shared ticket counter: each fetch-and-increment hands an index to exactly one worker, so
    // long jobs don't hold up the others.
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    // hardware_concurrency may return 0 when the count is unknown; the floor of 2 still gives a
    // working pool.
    unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < n;) {
                try {
                    fn(i);
                } catch (...) {
                    std::lock_guard<std::mutex> lock(failureLock);
                    if (!failure) failure = std::current_exception();
                    // Makes the other workers' next fetch fail the bound check; calls already
                    // running still finish.
                    next = n;
                }
            }
        });
    // Joining first is what allows failure to be read without the lock.
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

// Music takes longest: start it first so it overlaps with all the pictures.
int cost(const AssetRow& row) {
    // A sort key, lowest first, not a measure of time.
    return row.kind == "audio/ogg" ? 0 : row.kind == "font" ? 1 : 2;
}

} // namespace

int main(int argc, char** argv) try {
    Options opt = parseArgs(argc, argv);
    if (!opt.icons.empty()) {
        for (int size : kIconSizes) {
            auto name = std::to_string(size) + "x" + std::to_string(size);
            writeFile(fs::path(opt.icons) / "hicolor" / name / "apps/korvanta.png",
                      drawAppIcon(size));
        }
        return 0;
    }
    auto rows = readAssetList(opt.list);
    Registry registry = buildRegistry();
    // recipes[i] belongs to rows[i]. The pointers come from registry, which must outlive them. A
    // row without a recipe ends the run before any asset is written.
    std::vector<const Recipe*> recipes;
    for (auto& row : rows) {
        const Recipe* r = registry.find(row.path);
        if (!r) throw std::runtime_error("no recipe for " + row.path);
        recipes.push_back(r);
    }
    Typeface type(std::string(ASSETGEN_FONT_DIR) + "/DejaVuSansCondensed-Bold.ttf");
    Kit kit{type};

    if (!opt.out.empty() && opt.contactSheet.empty() && opt.heroSheet.empty()) {
        std::vector<size_t> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorts indices rather than rows, keeping rows and recipes aligned: kinds picture,
        // audio/ogg, font cost 2, 0, 1 and give the order 1, 2, 0.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return cost(rows[a]) < cost(rows[b]); });
        parallelFor(order.size(), [&](size_t k) {
            size_t i = order[k];
            writeFile(fs::path(opt.out) / rows[i].path, produce(*recipes[i], rows[i], kit));
        });
        return 0;
    }

    // Sized up front so each worker fills only its own element and needs no lock.
    std::vector<Rendered> pictures(rows.size());
    parallelFor(rows.size(), [&](size_t i) {
        pictures[i].row = &rows[i];
        // With no --filter the search text is empty, which is found in every path.
        bool wanted = rows[i].scaleX > 0 && rows[i].path.find(opt.filter) != std::string::npos;
        if (wanted) pictures[i].picture = renderPicture(*recipes[i], rows[i], kit);
        // The filter limits only the sheets; with --out every row is still written.
        if (!opt.out.empty())
            writeFile(fs::path(opt.out) / rows[i].path, produce(*recipes[i], rows[i], kit));
    });
    // Unwanted rows left their picture unset. They can go only now, since the workers address
    // slots by row index.
    std::erase_if(pictures, [](const Rendered& r) { return !r.picture; });
    if (!opt.contactSheet.empty()) writeContactSheet(opt.contactSheet, pictures, kit);
    if (!opt.heroSheet.empty()) writeHeroSheet(opt.heroSheet, pictures, kit);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
}
