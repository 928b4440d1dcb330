// A game played in the program, by the scripted player with random keys, pad presses,
// pauses and restarts of the program in the middle of a level, leaves a recording that the
// rules alone, on a world of their own, play to the same end: verified, at the same score.
// A recording changed in any way is never verified.
#include "scripted_player.h"

#include "core/files.h"
#include "view/image_cache.h"
#include "view/shown_replay.h"
#include "view/stage.h"
#include "world/last_run.h"
#include "world/run_file.h"
#include "world/run_replay.h"

#include <zlib.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The rules alone on a headless world of their own, as korvanta-verify plays a recording.
struct Replayed {
    RunVerdict verdict;
    int32_t score = 0;
};
Replayed Replay(const RunFile& run) {
    World world(ReplayWorldConfig(run));
    RunReplay replay(world, run);
    const RunVerdict verdict = replay.Run();
    return {verdict, world.Game.GetScore()};
}

// The recording of the last game that ended, as the program left it.
RunFile LastRunIn(const std::filesystem::path& saveRoot) {
    const auto bytes = ReadFileBytes(saveRoot / kLastRunFile, kRunMostFileBytes);
    EXPECT_TRUE(bytes) << "the game left no recording";
    if (!bytes) return {};
    auto read = DecodeRunFile(*bytes);
    EXPECT_TRUE(read.run) << read.error;
    return read.run ? *read.run : RunFile{};
}

class VerifiedRun : public ScriptedPlayer, public ::testing::WithParamInterface<uint32_t> {
  protected:
    void AltEnter() {
        E().keyDown(scan::LAlt);
        E().keyDown(scan::Enter);
        Frame();
        E().keyUp(scan::Enter);
        E().keyUp(scan::LAlt);
        ASSERT_TRUE(P->Form.Timers[2].Enabled) << "the restart is under way";
        // The copy the restart launches takes over the save folder.
        MakeProgram(GetParam() + 1000);
        ASSERT_TRUE(FormCreate(*P));
        Frame();
    }

    void Tap(int key) {
        E().keyDown(key);
        Frame();
        E().keyUp(key);
        Frame();
    }

    // The scripted player, now and then overruled by keys held at random, pad presses and
    // pauses; the program restarts itself twice in the middle of a level.
    void Play(int frames) {
        std::mt19937 random(GetParam());
        const auto chance = [&random](int in) { return random() % in == 0; };
        constexpr int kPlayKeys[] = {scan::Left, scan::Right, scan::Up, scan::Down, scan::LCtrl,
                                     Z,          scan::Pad0,  scan::X,  scan::Space};
        const int restarts[] = {frames / 3 + int(random() % 500), 2 * frames / 3};
        int mashing = 0, restart = 0;
        for (int i = 0; i < frames && P->GameState() != gsHeroDead; ++i) {
            if (restart < 2 && i >= restarts[restart] && P->GameState() == gsPlaying) {
                ++restart;
                AltEnter();
                if (P->GameState() != gsPlaying) return;
            }
            // A pause from play, which the player ends again (a press between levels would
            // pause the next one for good).
            if (chance(400) && P->GameState() == gsPlaying) {
                Tap(scan::Pause);
                Frame(int(random() % 40));
                if (P->GameState() == gsPaused) Tap(scan::Pause);
            }
            if (chance(300)) {
                if (E().padCount() == 0) E().padAdded(1);
                const auto input = engine::PadInput(random() % 4);
                E().padButton(1, input, true);
                Frame(int(random() % 30));
                E().padButton(1, input, false);
            }
            if (mashing == 0 && chance(250)) mashing = 20 + int(random() % 60);
            if (mashing > 0) {
                --mashing;
                for (int key : kPlayKeys) Set(key, chance(2));
                Frame();
            } else {
                Step();
            }
        }
        EXPECT_EQ(restart, 2) << "the game ended before both restarts";
    }

    // The game ends: by the last life lost, or by "Exit To Menu?" and YES.
    int32_t EndTheGame() {
        if (P->GameState() == gsPlaying) {
            const int32_t score = G().GetScore();
            Tap(scan::Esc);
            EXPECT_EQ(P->GameState(), gsConfirmExitToMenu);
            P->ExitMenuObj.Selected = dcYes;
            Tap(scan::Enter);
            return score;
        }
        EXPECT_EQ(P->GameState(), gsHeroDead);
        return G().GetScore();
    }

    RunFile LastRun() { return LastRunIn(saveRoot); }
};

TEST_P(VerifiedRun, TheRulesAlonePlayTheRecordedGameToItsEnd) {
    MakeProgram(GetParam());
    ASSERT_TRUE(FormCreate(*P));
    StartGameAtLaunch(*P);
    Frame();
    Play(7000);
    const int32_t score = EndTheGame();
    const RunFile run = LastRun();
    EXPECT_NE(run.end, RunEnd::Going);
    int reloads = 0;
    RunCursor cursor(run);
    while (const auto e = cursor.Next()) reloads += e->kind == RunEvent::Reload;
    EXPECT_EQ(reloads, 2) << "each restarted copy read the game back";
    EXPECT_EQ(run.claimedScore, score);

    const Replayed replayed = Replay(run);
    EXPECT_EQ(replayed.verdict.Text(), "verified");
    EXPECT_EQ(replayed.score, score);
}

INSTANTIATE_TEST_SUITE_P(Seeds, VerifiedRun, ::testing::Range(1u, 9u));

// A player plays on: the game after one that ended in the same program is recorded as a
// game of its own and verified too, whatever the first left in the level (terrorists down,
// pop-ups in the air, tokens falling, a restart in the middle). The first here ends with its
// score taken away, so that it enters no table and the menus come straight back.
class AnotherGame : public VerifiedRun {};

TEST_P(AnotherGame, TheNextGameInTheSameProgramIsVerified) {
    MakeProgram(GetParam());
    ASSERT_TRUE(FormCreate(*P));
    StartGameAtLaunch(*P);
    Frame();
    for (int i = 0; i < 700; ++i) Step();
    AltEnter();
    for (int i = 0; i < 500 && P->GameState() == gsPlaying; ++i) Step();
    ASSERT_EQ(P->GameState(), gsPlaying);
    G().SetScore(0);
    EndTheGame();
    ASSERT_EQ(P->GameState(), gsMainMenu) << "a game of no points enters no table";
    const RunFile first = LastRun();

    Tap(scan::Enter); // Start
    Frame();
    Play(4000);
    // A life lost just now: the level starts again first.
    for (int i = 0; i < 600 && P->GameState() != gsPlaying && P->GameState() != gsHeroDead; ++i)
        Frame();
    const int32_t score = EndTheGame();
    const RunFile run = LastRun();
    EXPECT_NE(run.seed, first.seed) << "each game draws from a seed of its own";
    EXPECT_EQ(run.claimedScore, score);
    const Replayed replayed = Replay(run);
    EXPECT_EQ(replayed.verdict.Text(), "verified");
    EXPECT_EQ(replayed.score, score);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AnotherGame, ::testing::Range(1u, 9u));

// The game's generator, seeded as a world seeds it, writing down the range of every draw:
// two runs that drew the same were played alike.
class RecordedDraws : public DrawSource {
  public:
    explicit RecordedDraws(uint32_t seed) : generator_(seed) {}
    int Draw(int n) override {
        ranges.push_back(n);
        return static_cast<int>(generator_() % static_cast<uint32_t>(n));
    }
    std::vector<int> ranges;

  private:
    std::mt19937 generator_;
};

// What a run showed of the hits besides the rules: frames with the view shaken, with the
// hero flashing, with sparks in the air.
struct SeenEffects {
    int shaken = 0, flashing = 0, sparks = 0;
    void Look(const Stage& w) {
        const TVector2 d = w.engine.viewShake();
        shaken += d.x != 0 || d.y != 0;
        if (!w.Game.Hero) return;
        flashing += w.engine.sprite(w.View.Hero.BSprite).flash > 0;
        sparks += w.engine.particle(w.View.Sparks.System).alive > 0;
    }
};

class ShakenRun : public ScriptedPlayer, public ::testing::WithParamInterface<uint32_t> {};

// The hits' flashes and sparks and the view's shake are presentation alone: the game the
// program played with the shake on is verified by the rules alone with it off, frame for
// frame through its check hashes and with the same draws from the game's generator, while
// the program's hits flashed, threw sparks and shook the view.
TEST_P(ShakenRun, TheRulesPlayTheSameGameWithTheShakeOff) {
    const uint32_t seed = GetParam();
    RecordedDraws programDraws(seed);
    draws = &programDraws;
    MakeProgram(seed);
    ASSERT_EQ(P->Controls.ScreenShake, 1);
    ASSERT_TRUE(FormCreate(*P));
    StartGameAtLaunch(*P);
    Frame();
    SeenEffects seen;
    for (int i = 0; i < 6000 && P->GameState() != gsHeroDead; ++i) {
        Step();
        seen.Look(*P);
    }
    ASSERT_TRUE(G().GetLevel() > 1 || G().GetLives() < 3)
        << "the test wants a level change or a life lost";
    const int32_t score = G().GetScore();
    if (P->GameState() == gsPlaying) LeaveForTheMenus();
    const RunFile run = LastRunIn(saveRoot);
    ASSERT_FALSE(run.ops.empty());
    EXPECT_GT(seen.shaken, 0);
    EXPECT_GT(seen.flashing, 0);
    EXPECT_GT(seen.sparks, 0);

    engine::ManualClock clock;
    StageConfig config = ShownReplayConfig(run, KORVANTA_BUILD_DIR, clock);
    RecordedDraws runDraws(seed);
    config.draws = &runDraws;
    // Shown as a watcher sees it, with the shake off.
    Stage world(config);
    PrepareWorld(world);
    ShownReplay shown(world);
    RunReplay replay(world, run, &shown);
    world.Controls.ScreenShake = 0;
    SeenEffects runSeen;
    while (replay.Frame()) runSeen.Look(world);
    EXPECT_EQ(replay.Verdict().Text(), "verified");
    EXPECT_EQ(world.Game.GetScore(), score);
    EXPECT_EQ(runDraws.ranges, programDraws.ranges);
    EXPECT_EQ(runSeen.shaken, 0);
    EXPECT_GT(runSeen.flashing, 0) << "the flashes and sparks do not hang on the shake";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShakenRun, ::testing::Values(3u, 8u));

// A jump by the jump key, from a walk and from a stand, as the player made it and as the
// rules alone play it again: off the ground within the crouch's nine frames, going on to
// the right from a walk, and verified only with the press in its frame.
struct JumpCase {
    const char* name;
    bool walking;
};

class JumpRun : public LevelFixture, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpRun, LeavesTheGroundInTheCrouchsNineFramesAndIsVerifiedByTheRulesAlone) {
    Start(4, true);
    ASSERT_EQ(P->GameState(), gsPlaying);
    const THero& h = H();
    const long double ground = h.Y;
    const auto progress = [&h] { return h.ScrollDistance - h.LineOffset; };
    if (GetParam().walking) E().keyDown(scan::Right);
    Frame(10);
    E().keyDown(scan::Space);
    Frame();
    E().keyUp(scan::Space);
    EXPECT_EQ(h.JumpCrouch, 1);
    int frames = 1;
    for (; h.Y == ground && frames < 20; ++frames) Frame();
    EXPECT_LE(frames, 9);
    // The street's first box stands in the way a while: the hero goes up past it.
    const int32_t tookOff = progress();
    int32_t last = tookOff;
    for (int i = 0; i < 30; ++i) {
        Frame();
        EXPECT_GE(progress(), last) << "air frame " << i;
        last = progress();
    }
    if (GetParam().walking)
        EXPECT_GE(last - tookOff, 60) << "going on to the right";
    else
        EXPECT_EQ(last, tookOff);
    EXPECT_GT(h.Y, ground);
    E().keyUp(scan::Right);
    Frame(300); // past a check hash
    LeaveForTheMenus();
    const RunFile run = LastRunIn(saveRoot);
    EXPECT_EQ(Replay(run).verdict.Text(), "verified");
    // The press travels in a wide frame; without it the rules play another game.
    RunFile unpressed = run;
    auto& ops = unpressed.ops;
    const auto wide = std::find(ops.begin(), ops.end(), uint8_t{kOpWideMove});
    ASSERT_NE(wide, ops.end());
    ASSERT_TRUE(wide[1] & raJump);
    wide[1] &= ~raJump;
    ops.erase(wide);
    EXPECT_TRUE(Replay(unpressed).verdict.Text().starts_with("diverged"));
}

INSTANTIATE_TEST_SUITE_P(Jumps, JumpRun,
                         ::testing::Values(JumpCase{"FromAWalk", true},
                                           JumpCase{"FromAStand", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One game's recording, changed as a cheat or a fault would change it.
class ChangedRuns : public LevelFixture {
  protected:
    // A game of 1500 frames from the seed, left for the menus.
    RunFile Played(uint32_t seed = 5) {
        Start(seed, true);
        Frame(1500);
        LeaveForTheMenus();
        return LastRunIn(saveRoot);
    }
};

TEST_F(ChangedRuns, AreNeverVerified) {
    const RunFile played = Played();
    ASSERT_EQ(Replay(played).verdict.Text(), "verified");
    ASSERT_GT(played.ops.size(), 100u);

    const struct {
        const char* change;
        void (*apply)(RunFile&);
        const char* verdict; // how the verdict begins
    } cases[] = {
        {"a higher score claimed", [](RunFile& r) { r.claimedScore += 1000; }, "invalid: claims"},
        {"another version", [](RunFile& r) { r.version = "0.0.1"; }, "other version"},
        {"another seed", [](RunFile& r) { r.seed ^= 1; }, "diverged at frame"},
        {"a later first level", [](RunFile& r) { r.firstLevel = 2; }, "invalid: begins at"},
        {"fewer frames claimed", [](RunFile& r) { r.frames -= 1; }, "invalid: plays past"},
        {"the end cut off", [](RunFile& r) { r.ops.resize(r.ops.size() - 2); }, "invalid"},
        {"fire held in every frame",
         [](RunFile& r) {
             for (auto& op : r.ops)
                 if (op < 0x80) op |= raFire | raRight;
         },
         ""},
        {"an unknown operation", [](RunFile& r) { r.ops.insert(r.ops.begin() + 3, 0x90); },
         "invalid: unknown operation"},
        {"a wide frame that fits in seven bits",
         [](RunFile& r) {
             const uint8_t wide[] = {kOpWideMove, raRight};
             r.ops.insert(r.ops.begin() + 3, std::begin(wide), std::end(wide));
         },
         "invalid: bad wide frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        RunFile changed = played;
        c.apply(changed);
        const std::string verdict = Replay(changed).verdict.Text();
        EXPECT_NE(verdict, "verified");
        EXPECT_TRUE(verdict.starts_with(c.verdict)) << verdict;
    }
}

TEST_F(ChangedRuns, OneByteChangedAnywhereInTheFileIsNeverVerified) {
    const std::vector<uint8_t> bytes = EncodeRunFile(Played());
    for (size_t at = 0; at < bytes.size(); at += std::max<size_t>(1, bytes.size() / 40)) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0x10;
        const auto read = DecodeRunFile(changed);
        if (!read.run) continue; // refused as it is read
        ADD_FAILURE() << "byte " << at << " changed went unnoticed as the file was read";
        EXPECT_NE(Replay(*read.run).verdict.Text(), "verified") << "byte " << at;
    }
}

TEST_F(ChangedRuns, BadFilesAreRefusedWithAReason) {
    const RunFile played = Played();
    const std::vector<uint8_t> good = EncodeRunFile(played);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "not a run recording"},
        {"another file", {'P', 'K', 3, 4, 0, 0}, "not a run recording"},
        {"cut in the header", {good.begin(), good.begin() + 20}, "cut short"},
        {"cut in the packed operations",
         {good.begin(), good.end() - 5},
         "packed length does not match"},
        {"one bit changed",
         [&good] {
             auto b = good;
             b[b.size() / 2] ^= 4;
             return b;
         }(),
         "damaged (its check sum does not match)"},
        {"too big", std::vector<uint8_t>(kRunMostFileBytes + 1, 'K'),
         "larger than a recording can be"},
    };
    for (const auto& c : cases) {
        const auto read = DecodeRunFile(c.bytes);
        EXPECT_FALSE(read.run) << c.what;
        EXPECT_EQ(read.error, c.error) << c.what;
    }
    EXPECT_EQ(DecodeRunFile(good).run, played);
}

// A player's game: its seed is the digest of its key, its game number, the number's time
// and the service's signature, so the recording replays under those and no others.
TEST_F(ChangedRuns, AGameOfAPlayerIsVerifiedOnlyWithItsOwnKeyAndNumber) {
    GameOrigin origin{RunOrigin::Issued, {}, {907, 1767225600, {}}};
    for (uint8_t i = 0; i < 32; ++i) origin.player[i] = i;
    for (uint8_t i = 0; i < 64; ++i) origin.number.service[i] = static_cast<uint8_t>(i * 7 + 1);
    // SHA-256 of the same bytes, worked out apart from the game.
    const uint32_t seed = GameSeedOf(origin.player, origin.number);
    ASSERT_EQ(seed, 2565508588u);
    RunFile run = Played(seed);
    run.origin = origin;
    ASSERT_EQ(DecodeRunFile(EncodeRunFile(run)).run, run);
    EXPECT_EQ(Replay(run).verdict.Text(), "verified");
    RunFile offline = run;
    offline.origin.origin = RunOrigin::Offline;
    EXPECT_EQ(Replay(offline).verdict.Text(), "verified") << "the seed does not hang on the mark";

    const struct {
        const char* change;
        void (*apply)(GameOrigin&);
    } cases[] = {
        {"another player's key", [](GameOrigin& o) { o.player[31] ^= 1; }},
        {"another game number", [](GameOrigin& o) { ++o.number.number; }},
        {"another time of issue", [](GameOrigin& o) { o.number.issued += 86400; }},
        {"another signature", [](GameOrigin& o) { o.number.service[5] ^= 0x40; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        RunFile changed = run;
        c.apply(changed.origin);
        const auto read = DecodeRunFile(EncodeRunFile(changed));
        ASSERT_TRUE(read.run) << read.error;
        EXPECT_EQ(Replay(*read.run).verdict.Text(), "invalid: the seed is not this game's");
    }
}

// A daily game is played on the day's seed, the same for every player that day: its
// recording carries the day and that seed beside the number, and replays only on it.
TEST_F(ChangedRuns, ADailyGameIsVerifiedOnlyOnTheDaysSeed) {
    GameOrigin origin{RunOrigin::Daily, {}, {908, 1800000000, {}}, {}, 3141592653u};
    for (uint8_t i = 0; i < 32; ++i) origin.player[i] = static_cast<uint8_t>(255 - i);
    const std::string day = "2027-01-15";
    std::copy(day.begin(), day.end(), origin.day.begin());
    RunFile run = Played(origin.dailySeed);
    run.origin = origin;
    const auto bytes = EncodeRunFile(run);
    ASSERT_EQ(DecodeRunFile(bytes).run, run);
    EXPECT_EQ(Replay(run).verdict.Text(), "verified");
    RunFile another = run;
    another.origin.player[0] ^= 1;
    another.origin.number.number = 77;
    EXPECT_EQ(Replay(another).verdict.Text(), "verified") << "everyone's levels are the day's";

    RunFile otherSeed = run;
    ++otherSeed.origin.dailySeed;
    EXPECT_EQ(Replay(otherSeed).verdict.Text(), "invalid: the seed is not this game's");
    RunFile asIssued = run;
    asIssued.origin.origin = RunOrigin::Issued;
    EXPECT_EQ(Replay(*DecodeRunFile(EncodeRunFile(asIssued)).run).verdict.Text(),
              "invalid: the seed is not this game's")
        << "an issued number's seed is its own, not the day's";

    // The day sits after the signature, before the seed; a file whose day is no date, or
    // that stops in it, is refused.
    const size_t dayAt = 4 + 1 + 1 + run.version.size() + 5 * 4 + 1 + 1 + 32 + 8 + 8 + 64;
    ASSERT_EQ(std::string(bytes.begin() + static_cast<ptrdiff_t>(dayAt),
                          bytes.begin() + static_cast<ptrdiff_t>(dayAt) + 10),
              day);
    RunFile badDay = run;
    badDay.origin.day[4] = '/';
    EXPECT_EQ(DecodeRunFile(EncodeRunFile(badDay)).error, "the daily game's day is not a date");
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(dayAt) + 5);
    EXPECT_FALSE(DecodeRunFile(cut).run);
}

// Recordings of the earlier formats read as before: the first, made before games had an
// origin, as a game of no player; the second, made before the jump key's wide frames, as it
// was. Made by this version they are verified; by the version before, they are another
// version's. An origin the format does not know is refused, and so is a later format.
TEST_F(ChangedRuns, RecordingsOfEarlierFormatsStillReadAndUnknownOriginsDoNot) {
    const RunFile played = Played();
    ASSERT_EQ(played.origin.origin, RunOrigin::None);
    const auto withCheckSum = [](std::vector<uint8_t> body) {
        const auto crc = static_cast<uint32_t>(crc32(0, body.data(), uInt(body.size())));
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(crc >> (8 * i)));
        return body;
    };
    // Magic, format, the version's length and characters, five numbers and the end.
    const auto bodyOf = [](const RunFile& run) {
        std::vector<uint8_t> body = EncodeRunFile(run);
        body.resize(body.size() - 4);
        return body;
    };
    const size_t originAt = 4 + 1 + 1 + played.version.size() + 5 * 4 + 1;
    const std::vector<uint8_t> body = bodyOf(played);
    ASSERT_EQ(body[4], 3);
    ASSERT_EQ(body[originAt], 0);
    const auto inFormat = [&](std::vector<uint8_t> b, uint8_t format) {
        b[4] = format;
        if (format == 1) b.erase(b.begin() + static_cast<ptrdiff_t>(originAt));
        return withCheckSum(b);
    };
    RunFile older = played;
    older.version = "0.1.0"; // as long as this version's name: the origin stays in place
    ASSERT_EQ(older.version.size(), played.version.size());
    for (uint8_t format : {1, 2}) {
        SCOPED_TRACE(int(format));
        const auto read = DecodeRunFile(inFormat(body, format));
        ASSERT_TRUE(read.run) << read.error;
        EXPECT_EQ(*read.run, played);
        EXPECT_EQ(Replay(*read.run).verdict.Text(), "verified");
        const auto before = DecodeRunFile(inFormat(bodyOf(older), format));
        ASSERT_TRUE(before.run) << before.error;
        EXPECT_EQ(Replay(*before.run).verdict.Text(), "other version");
    }
    EXPECT_EQ(DecodeRunFile(inFormat(body, 4)).error, "recording format 4 is not known");

    std::vector<uint8_t> unknown = body;
    unknown[originAt] = 4;
    EXPECT_EQ(DecodeRunFile(withCheckSum(unknown)).error, "unknown origin");
}

} // namespace
