/*
 * Turns the program's arguments into a CommandLine, or into one error text at the first thing it
 * cannot accept. A table gives each option a kind; the loop looks every argument up there, fetches
 * a value if the kind needs one and converts it by kind. Rules about which options go together are
 * checked after the loop, so typing order makes no difference; only the window mode pair is
 * checked inside it. The usage text is kept by hand apart from the table, so a new option has to
 * be added to both.
 */
#include "app/options.h"

#include "menus/web_links.h"
#include "scores/score_request.h"

#include <charconv>
#include <limits>
#include <string>

namespace {

// Reads the whole text as one decimal number, or gives nothing. from_chars stops at the first
// character it cannot use, so "12x" leaves ptr before the end and is refused, as are a leading
// space or plus sign and a value too large for T. An unsigned T also refuses "-1".
template <class T> std::optional<T> ParseNumber(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

enum class Kind { Flag, Count, Seed, Level, Path, Url, Watch };

// One option and the CommandLine member it sets, where a pointer to a bool or path member is
// enough. Rows with neither pointer are handled by name or by kind in ParseCommandLine.
struct OptionRow {
    const char* name;
    Kind kind;
    // Where the option's value goes.
    bool CommandLine::*flag = nullptr;
    // Every Path row must set this, as the parser follows it without testing for null.
    std::filesystem::path CommandLine::*path = nullptr;
};

const OptionRow kOptions[] = {
    {"--help", Kind::Flag, &CommandLine::help},
    {"--version", Kind::Flag, &CommandLine::version},
    {"--headless", Kind::Flag, &CommandLine::headless},
    {"--start", Kind::Flag, &CommandLine::start},
    {"--daily", Kind::Flag, &CommandLine::daily},
    {"--windowed", Kind::Flag},
    {"--fullscreen", Kind::Flag},
    {"--frames", Kind::Count},
    {"--seed", Kind::Seed},
    {"--level", Kind::Level},
    {"--screenshot", Kind::Path, nullptr, &CommandLine::screenshot},
    {"--record", Kind::Path, nullptr, &CommandLine::record},
    {"--replay", Kind::Path, nullptr, &CommandLine::replay},
    {"--dump-state", Kind::Path, nullptr, &CommandLine::dumpState},
    {"--data", Kind::Path, nullptr, &CommandLine::dataDir},
    {"--save-dir", Kind::Path, nullptr, &CommandLine::saveDir},
    {"--score-service", Kind::Url},
    {"--export-player", Kind::Path, nullptr, &CommandLine::exportPlayer},
    {"--import-player", Kind::Path, nullptr, &CommandLine::importPlayer},
    {"--watch", Kind::Watch},
};

// Matches the full name only, so a shortened "--frame" finds nothing. The pointer stays good for
// the whole run, as the table is static.
const OptionRow* Find(const std::string& name) {
    for (const auto& row : kOptions)
        if (name == row.name) return &row;
    return nullptr;
}

} // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string> args) {
    ParsedCommandLine result;
    CommandLine& o = result.options;
    // Copies the result out with the options read so far still in it, so a caller must look at
    // error before using options.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only the first '=' splits: "--data=a=b" gives the name "--data" and the value "a=b".
        // "--data=" gives an empty value, which still counts as given and so does not take the
        // next argument.
        if (auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionRow* row = Find(name);
        if (!row && !name.starts_with("-")) return fail("unexpected argument '" + name + "'");
        if (!row) return fail("unknown option '" + name + "'");
        if (row->kind == Kind::Flag) {
            if (value) return fail("option '" + name + "' takes no value");
            if (row->flag) o.*row->flag = true;
            uint8_t mode = name == "--windowed" ? 1 : 0;
            if (name == "--windowed" || name == "--fullscreen") {
                // windowed is tested for presence first, since 0 is a real choice. Repeating the
                // same option passes; "--windowed --fullscreen" finds 1 stored against 0 and
                // fails.
                if (o.windowed && *o.windowed != mode)
                    return fail("--windowed and --fullscreen cannot be used together");
                o.windowed = mode;
            }
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) return fail("option '" + name + "' needs a value");
            value = args[++i];
        }
        switch (row->kind) {
        case Kind::Count:
            o.frames = ParseNumber<uint64_t>(*value);
            if (!o.frames)
                return fail("--frames needs a whole number of frames, not '" + *value + "'");
            break;
        case Kind::Seed:
            o.seed = ParseNumber<uint32_t>(*value);
            // Zero is a valid seed: this tests whether a number was read, not its value.
            // 4294967296 overflows 32 bits and is refused.
            if (!o.seed)
                return fail("--seed needs a whole number from 0 to 4294967295, not '" + *value +
                            "'");
            break;
        case Kind::Level:
            o.level = ParseNumber<int32_t>(*value);
            // 0 and 1000 parse as numbers but fall outside the range; the first test keeps an
            // unread value from being dereferenced.
            if (!o.level || *o.level < 1 || *o.level > kHighestStartLevel)
                return fail("--level needs a level number from 1 to " +
                            std::to_string(kHighestStartLevel) + ", not '" + *value + "'");
            break;
        case Kind::Path:
            // An empty path stands for an option not given, so an empty value would otherwise pass
            // unnoticed.
            if (value->empty()) return fail("option '" + name + "' needs a file or folder name");
            o.*row->path = *value;
            break;
        case Kind::Url: {
            std::string why;
            o.scoreService = scores::ParseServiceUrl(*value, &why);
            if (!o.scoreService) return fail(why);
            break;
        }
        case Kind::Watch:
            if (value->empty()) return fail("--watch needs a recording's file or address");
            o.watch = *value;
            break;
        case Kind::Flag:
            break;
        }
    }
    if (o.level && !o.start) return fail("--level needs --start");
    // The optionals are tested for presence, so --seed 0 counts as a seed. --level needs no
    // mention, as it has already required --start.
    if (o.daily && (o.start || o.seed || o.watch || !o.replay.empty()))
        return fail("--daily plays the day's levels from the score service: it takes no "
                    "--start, --seed, --watch or --replay");
    if (o.watch && (o.start || !o.replay.empty() || !o.record.empty() || o.seed))
        return fail("--watch plays a recording: it takes no --start, --seed, --record or --replay");
    if (!o.exportPlayer.empty() || !o.importPlayer.empty()) {
        // Lists what would start or shape a run. --level is left out because it can only get here
        // with --start, which is listed.
        const bool alone = !o.headless && !o.start && !o.daily && !o.frames && !o.seed &&
                           !o.windowed && o.screenshot.empty() && o.record.empty() &&
                           o.replay.empty() && o.dumpState.empty() && !o.scoreService && !o.watch;
        // alone does not look at these two, so giving both needs its own test.
        if (!o.exportPlayer.empty() && !o.importPlayer.empty())
            return fail("--export-player and --import-player cannot be used together");
        if (!alone)
            return fail("--export-player and --import-player take no other options than "
                        "--save-dir and --data");
    }
    return result;
}

// The score service's address is joined in from the constant, so the text shows the one this build
// uses. Converting it to std::string makes + join strings; the literals on either side are merged
// at compile time.
std::string UsageText() {
    return "Usage: korvanta [options]\n"
           "\n"
           "  --help             show this text and exit\n"
           "  --version          show the version and exit\n"
           "  --headless         run without a window or sound (15 ms of game time per frame)\n"
           "  --start            begin a new game at once instead of showing the main menu\n"
           "  --level N          with --start, begin at level N (a testing aid; every third\n"
           "                     level is a train level)\n"
           "  --daily            play the daily run at once: the day's levels, the same for\n"
           "                     every player, from the score service (the first daily game\n"
           "                     of the day ranks, later ones are practice); exits with 1 and\n"
           "                     the reason when the service cannot give the day's game\n"
           "  --frames N         run N frames, then exit\n"
           "  --screenshot FILE  after the last frame, write it to FILE as a PNG picture\n"
           "  --windowed         play in a window this time (the setting is not changed)\n"
           "  --fullscreen       play full screen this time (the setting is not changed)\n"
           "  --seed N           play games of no player from N instead of the clock: the\n"
           "                     levels repeat, and results go unsigned (never verified)\n"
           "  --record FILE      write the keys, mouse and frame times played to FILE\n"
           "  --replay FILE      play the input recorded in FILE back\n"
           "  --dump-state FILE  at exit, write the game's state to FILE as JSON\n"
           "  --data DIR         read data/ and sound/ from DIR\n"
           "  --save-dir DIR     keep the settings, high scores and saved game in DIR/data\n"
           "  --watch FILE|URL   watch a game's run recording (.krun): P pauses, F plays it\n"
           "                     four times faster, Esc leaves; at its end Enter watches it\n"
           "                     again; nothing of yours is written\n"
           "  --export-player FILE\n"
           "                     write the player's key (data/player.key) to FILE, to take to\n"
           "                     another machine, and exit; keep it secret\n"
           "  --import-player FILE\n"
           "                     make the key in FILE this machine's player and exit (the key\n"
           "                     it replaces is kept as data/player.key.old)\n"
           "  --score-service URL\n"
           "                     send results to the score service at URL (http:// or https://)\n"
           "                     this time instead of " +
           std::string(kScoreServiceUrl) +
           "\n"
           "\n"
           "Files: run from its build folder, the game reads data/ and sound/ beside the\n"
           "program and keeps the player's files in data/ there too. Installed, it reads\n"
           "them from the install's share/korvanta and keeps the player's files in\n"
           "$XDG_DATA_HOME/korvanta/data (by default ~/.local/share/korvanta/data).\n"
           "The player's key there (player.key) holds the names the player's results took on\n"
           "the score service: losing it loses them.\n";
}
