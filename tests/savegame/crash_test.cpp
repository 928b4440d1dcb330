// A save stopped at any moment: by a failure at each of its steps in turn, and by killing a
// process in the middle of saving. The next start must always find one whole saved game.
#include "save_fixture.h"
#include "shell/restart.h"

#include "world/save_store.h"

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The real file system, counting the steps of the writes and failing from step `failAt`
// on: that step only, or, as a crash or a pulled plug would, every later one too.
class StoppedFiles : public FileOps {
  public:
    int failAt = -1;
    bool crash = false;
    int steps = 0;

    bool Write(const std::filesystem::path& f, std::span<const uint8_t> b) override {
        return Step() && FileOps::Write(f, b);
    }
    bool Sync(const std::filesystem::path& f) override { return Step() && FileOps::Sync(f); }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return Step() && FileOps::Rename(from, to);
    }
    bool Remove(const std::filesystem::path& f) override { return Step() && FileOps::Remove(f); }

  private:
    bool Step() {
        const int n = steps++;
        return failAt < 0 || (crash ? n < failAt : n != failAt);
    }
};

using Files = std::map<std::string, SaveFixture::Bytes>;

class Crash : public SaveFixture {
  protected:
    // What a start may find: one of the two games, told apart by level and score.
    struct Game {
        Files files;
        int32_t level, score;
        size_t buildings, wagons;
    };

    Files SavedFiles() {
        Files out;
        for (const char* n : kSaveFileNames)
            if (std::filesystem::exists(Data() / n)) out[n] = Read(std::string("data/") + n);
        return out;
    }

    Game Saved() {
        return {SavedFiles(), G().GetLevel(), G().GetScore(), G().Buildings.size(),
                G().Wagons.size()};
    }

    std::filesystem::path Data() const { return saveRoot / "data"; }

    // Anything a save leaves beside the eight files.
    std::vector<std::string> Leftovers() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(Data())) {
            const std::string n = e.path().filename();
            if (n.ends_with(".new") || n.starts_with(kSaveJournalName)) out.push_back(n);
        }
        return out;
    }

    // The old game: level 1, a city level with buildings. The new one: level 3, a train
    // level with wagons, so the buildings file must go and the wagons file come.
    void MakeTwoGames() {
        Start();
        StartPlaying();
        G().SetScore(700);
        ASSERT_TRUE(SaveGameInProgress(*P));
        oldGame = Saved();
        ASSERT_TRUE(oldGame.files.count("bld.dat"));
        std::filesystem::copy(Data(), saveRoot / "old", std::filesystem::copy_options::recursive);

        PlayLevelAfter(2);
        G().SetScore(900);
        ASSERT_EQ(G().TrainLevel, 1);
        ASSERT_TRUE(SaveGameInProgress(*P));
        newGame = Saved();
        ASSERT_TRUE(newGame.files.count("vgn.dat"));
        ASSERT_FALSE(newGame.files.count("bld.dat"));
        PutBackOldGame();
    }

    void PutBackOldGame() {
        std::filesystem::remove_all(Data());
        std::filesystem::copy(saveRoot / "old", Data(), std::filesystem::copy_options::recursive);
    }

    // Starts the next program as a restart would and tells which game it restored.
    const Game* StartAgain() {
        const Files found = SavedFiles(); // before the start: it finishes or rolls back
        LeaveRestartRecord(gsPlaying);
        testing::internal::CaptureStderr();
        Start();
        testing::internal::GetCapturedStderr();
        if (P->GameState() != gsPlaying) return nullptr;
        for (const Game* g : {&oldGame, &newGame})
            if (G().GetLevel() == g->level && G().GetScore() == g->score &&
                G().Buildings.size() == g->buildings && G().Wagons.size() == g->wagons)
                return g;
        ADD_FAILURE() << "a level that is neither game was restored: " << found.size();
        return nullptr;
    }

    // After recovery the folder holds exactly the files of one game; after a start, all but
    // the buildings or wagons it read and deleted.
    const Game* WholeGameOnDisk(bool afterStart = false) {
        if (!afterStart && !RecoverSaveFiles(RealFiles(), Data())) return nullptr;
        auto kept = [&](Files files) {
            if (afterStart) files.erase("bld.dat"), files.erase("vgn.dat");
            return files;
        };
        const Files now = kept(SavedFiles());
        for (const Game* g : {&oldGame, &newGame})
            if (now == kept(g->files)) return g;
        return nullptr;
    }

    Game oldGame, newGame;
};

// Every step of the save fails in turn, once alone (the program goes on and cleans up) and
// once with every later step failing too (a crash there). Once committed, the new game is
// restored, even when finishing it was left to the next start; a crash before the commit
// leaves the old one; a lone failure before the commit leaves no game to restore at all,
// never the old one in place of the new.
TEST_F(Crash, AFailureAtAnyStepLeavesOneWholeGame) {
    MakeTwoGames();
    StoppedFiles files;
    P->UseFiles(&files);
    ASSERT_TRUE(SaveGameInProgress(*P));
    const int steps = files.steps;
    ASSERT_GT(steps, 20);
    std::unique_ptr<Program> saver = std::move(P);

    int oldRestored = 0, newRestored = 0, dropped = 0;
    for (bool crash : {true, false}) {
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE((crash ? "crash at step " : "failure at step ") + std::to_string(step));
            PutBackOldGame();
            files = StoppedFiles{};
            files.failAt = step;
            files.crash = crash;
            // The saving program stays alive for every round; each next start replaces P.
            testing::internal::CaptureStderr();
            const bool saved = SaveGameInProgress(*saver);
            testing::internal::GetCapturedStderr();

            // Every third step is followed by a whole start; the others have their folder
            // checked as the start would leave it, which keeps the test quick.
            const Game* expected = saved ? &newGame : crash ? &oldGame : nullptr;
            const bool start = step % 3 == 0;
            const Game* restored = start ? StartAgain() : expected;
            const Game* onDisk = WholeGameOnDisk(start);
            EXPECT_TRUE(Leftovers().empty());
            EXPECT_EQ(restored, expected);
            if (expected) {
                EXPECT_EQ(onDisk, expected);
            } else {
                EXPECT_FALSE(std::filesystem::exists(Data() / kSaveFileNames[kGameDat]));
                if (start) {
                    EXPECT_EQ(P->GameState(), gsMainMenu);
                }
            }
            oldRestored += restored == &oldGame;
            newRestored += restored == &newGame;
            dropped += restored == nullptr;
        }
    }
    // Both sides of the commit were reached by the failures.
    EXPECT_GT(oldRestored, 0);
    EXPECT_GT(newRestored, 0);
    EXPECT_GT(dropped, 0);
    std::printf("%d steps: old game restored %d times, new %d, none %d\n", steps, oldRestored,
                newRestored, dropped);
    P.reset(); // engines unbind in the reverse order of their making
}

// A process saving the two games by turns is killed at random moments, 200 times. After
// each kill the next start restores one of the two whole.
TEST_F(Crash, KilledWhileSavingLeavesOneWholeGame) {
    // A killed process leaves its writes in the page cache, so flushing them to the disk
    // proves nothing here and only slows the saves down: a memory-backed folder serves.
    if (std::filesystem::is_directory("/dev/shm")) {
        std::filesystem::remove_all(saveRoot);
        saveRoot = "/dev/shm" / saveRoot.filename();
        std::filesystem::create_directories(saveRoot / "data");
    }
    MakeTwoGames();
    SaveFileSet sets[2];
    for (int i = 0; i < 2; ++i)
        for (size_t f = 0; f < kSaveFileCount; ++f) {
            const Files& files = (i == 0 ? oldGame : newGame).files;
            if (auto it = files.find(kSaveFileNames[f]); it != files.end()) sets[i][f] = it->second;
        }

    // How long one save takes here, so the kills spread over a few of them.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(CommitSaveFiles(RealFiles(), Data(), sets[i % 2]));
    const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - t0) /
                         4;
    const int64_t window = std::max<int64_t>(200, 3 * perSave.count());

    std::mt19937 rng(19);
    std::uniform_int_distribution<int64_t> wait(0, window);
    int interrupted = 0, restored = 0;
    const int kills = 200;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The saving process: no test machinery, no destructors, just saves.
            ::close(ready[0]);
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1) ::_exit(2);
            for (unsigned n = 0;; ++n)
                if (!CommitSaveFiles(RealFiles(), Data(), sets[n % 2])) ::_exit(3);
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(wait(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself: " << status;

        interrupted += !Leftovers().empty();
        // Every 25th kill is followed by a whole start; the others check the folder as the
        // start would leave it.
        if (round % 25 == 0) {
            const Game* g = StartAgain();
            EXPECT_NE(g, nullptr);
            EXPECT_EQ(WholeGameOnDisk(true), g);
            restored += g != nullptr;
            // The start consumed the buildings or wagons file; put one whole game back.
            ASSERT_TRUE(CommitSaveFiles(RealFiles(), Data(), sets[round % 2]));
        } else {
            EXPECT_NE(WholeGameOnDisk(), nullptr);
        }
        EXPECT_TRUE(Leftovers().empty());
    }
    std::printf("%d kills (window %lld us): %d in the middle of a save, %d full restores\n", kills,
                static_cast<long long>(window), interrupted, restored);
    EXPECT_GT(interrupted, 0);
}

// The program closed in the middle of a game (the window's close, SIGTERM) keeps the game
// as it exits, and is killed at a random moment of that: 100 times, over an older saved
// game. The next start finds the older game or the one being kept, whole.
TEST_F(Crash, KilledWhileKeepingTheGameOnExitLeavesOneWholeGame) {
    if (std::filesystem::is_directory("/dev/shm")) {
        std::filesystem::remove_all(saveRoot);
        saveRoot = "/dev/shm" / saveRoot.filename();
        std::filesystem::create_directories(saveRoot / "data");
    }
    MakeTwoGames(); // the program now plays the new game; the folder holds the old one
    ASSERT_EQ(P->GameState(), gsPlaying);
    const auto t0 = std::chrono::steady_clock::now();
    KeepForNextStart(*P);
    const int64_t window =
        std::max<int64_t>(200, 3 * std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - t0)
                                       .count());
    ASSERT_EQ(WholeGameOnDisk(), &newGame);
    P->ChangeState(gsPlaying);

    std::mt19937 rng(23);
    std::uniform_int_distribution<int64_t> wait(0, window);
    int olds = 0, news = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        PutBackOldGame();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // What the close does, then the end the kill may come before.
            KeepForNextStart(*P);
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(wait(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const Game* g = WholeGameOnDisk();
        ASSERT_NE(g, nullptr) << "the folder holds neither game whole";
        (g == &oldGame ? olds : news) += 1;
    }
    std::printf("100 kills while keeping the game (window %lld us): %d left the older game, %d "
                "the new one\n",
                static_cast<long long>(window), olds, news);
    EXPECT_GT(news, 0);
    const Game* g = StartAgain();
    EXPECT_NE(g, nullptr);
    P.reset();
}

} // namespace
