#include "save_fixture.h"
#include "shell/restart.h"

#include "world/save_records.h"

#include <functional>
#include <map>

namespace {

class Damaged : public SaveFixture {
  public:
    // A whole saved game from a played city level, and the program that made it gone.
    void MakeSavedGame() {
        Start();
        StartPlaying();
        G().SetScore(700);
        ASSERT_TRUE(SaveGameInProgress(*P));
        P.reset();
    }

    std::map<std::string, Bytes> Snapshot(std::initializer_list<const char*> names) {
        std::map<std::string, Bytes> out;
        for (const char* n : names) out[n] = Read(n);
        return out;
    }
};

// Every way a saved game can fail to be read whole ends at the main menu with no world
// built, the settings and the high-score table as they were.
TEST_F(Damaged, UnreadableSavedGameOpensTheMainMenuWithNothingBuilt) {
    struct Case {
        const char* name;
        std::function<void(Damaged&)> damage;
    };
    auto hero = [](Damaged& t) {
        Bytes b = t.Read("data/hero.dat");
        b[9] = 0xFF; // X becomes not a number
        b[8] = 0xFF;
        b[7] = 0xC0;
        t.Put("data/hero.dat", b);
    };
    const Case cases[] = {
        {"missing game.dat", [](Damaged& t) { std::filesystem::remove(t.File("data/game.dat")); }},
        {"missing hero.dat", [](Damaged& t) { std::filesystem::remove(t.File("data/hero.dat")); }},
        {"missing E.dat", [](Damaged& t) { std::filesystem::remove(t.File("data/E.dat")); }},
        {"short hero.dat",
         [](Damaged& t) {
             Bytes b = t.Read("data/hero.dat");
             b.resize(b.size() - 1);
             t.Put("data/hero.dat", b);
         }},
        {"short fp.dat", [](Damaged& t) { t.Put("data/fp.dat", Bytes(31, 0)); }},
        {"long game.dat",
         [](Damaged& t) {
             Bytes b = t.Read("data/game.dat");
             b.push_back(0);
             t.Put("data/game.dat", b);
         }},
        {"E.dat not whole records",
         [](Damaged& t) {
             Bytes b = t.Read("data/E.dat");
             b.resize(b.size() + 100, 0);
             t.Put("data/E.dat", b);
         }},
        {"FPT.dat claims more props than any level holds",
         [](Damaged& t) { t.Put("data/FPT.dat", Bytes(56 * 5000, 0)); }},
        {"bld.dat torn", [](Damaged& t) { t.Put("data/bld.dat", Bytes(33, 1)); }},
        {"hero X not a number", hero},
        {"train flag out of range",
         [](Damaged& t) {
             Bytes b = t.Read("data/game.dat");
             b[4] = 7;
             t.Put("data/game.dat", b);
         }},
        // A journal that names no usable set: which files are new cannot be told.
        {"damaged save journal",
         [](Damaged& t) {
             t.Put("data/hero.dat.new", Bytes(3952, 0));
             t.Put("data/save.journal", Bytes{'K', 'S', 'J', '1', 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(saveRoot);
        std::filesystem::create_directories(saveRoot / "data");
        MakeSavedGame();
        const auto kept = Snapshot({"data/settings.dat"});
        c.damage(*this);
        LeaveRestartRecord(gsPlaying);
        testing::internal::CaptureStderr();
        Start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("main menu"), std::string::npos) << err;
        EXPECT_EQ(P->GameState(), gsMainMenu);
        EXPECT_EQ(P->InMenus, 1);
        EXPECT_TRUE(G().Buildings.empty());
        EXPECT_TRUE(G().Wagons.empty());
        EXPECT_TRUE(G().Props.empty());
        EXPECT_TRUE(G().Enemies.empty());
        EXPECT_TRUE(G().Bonuses.empty());
        EXPECT_EQ(G().GetScore(), 0);
        EXPECT_TRUE(E().sprite(P->Assets.MenuBackgroundSprite).visible);
        EXPECT_EQ(Snapshot({"data/settings.dat"}), kept);
        // The menu's Start still begins a playable game.
        StartPlaying();
        Frame(10);
        EXPECT_EQ(P->GameState(), gsPlaying);
        EXPECT_EQ(G().GetLevel(), 1);
    }
}

// Records that the game never writes are skipped, the rest of the level comes back.
TEST_F(Damaged, UnknownKindsAreSkipped) {
    MakeSavedGame();
    Bytes props = Read("data/FPT.dat");
    Bytes enemies = Read("data/E.dat");
    Bytes buildings = Read("data/bld.dat");
    const size_t nProps = props.size() / 56, nEnemies = enemies.size() / 480,
                 nBuildings = buildings.size() / 32;
    ASSERT_GT(nProps, 0u);
    ASSERT_GT(nEnemies, 0u);
    props[0] = 9;
    enemies[0] = 0;
    buildings[0] = 0; // kind 0: skipped
    Put("data/FPT.dat", props);
    Put("data/E.dat", enemies);
    Put("data/bld.dat", buildings);
    LeaveRestartRecord(gsPlaying);
    Start();
    EXPECT_EQ(P->GameState(), gsPlaying);
    EXPECT_EQ(G().Props.size(), nProps - 1);
    EXPECT_EQ(G().Enemies.size(), nEnemies - 1);
    EXPECT_EQ(G().Buildings.size(), nBuildings - 1);
    EXPECT_EQ(G().GetScore(), 700);
}

// A save that cannot be finished leaves the files it would replace whole and no older game
// to be restored in its place.
TEST_F(Damaged, FailedWriteLeavesTheOldFilesWholeAndNothingToRestore) {
    MakeSavedGame();
    const auto old = Snapshot({"data/bp.dat", "data/fp.dat", "data/FPT.dat", "data/E.dat",
                               "data/hero.dat", "data/bld.dat"});
    Start();
    StartPlaying();
    E().keyDown(205);
    Frame(60);
    E().keyUp(205);
    // The hero file cannot be staged: its temporary name is taken by a folder.
    std::filesystem::create_directories(File("data/hero.dat.new"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveGameInProgress(*P));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be written"),
              std::string::npos);
    EXPECT_EQ(Snapshot({"data/bp.dat", "data/fp.dat", "data/FPT.dat", "data/E.dat", "data/hero.dat",
                        "data/bld.dat"}),
              old);
    EXPECT_FALSE(std::filesystem::exists(File("data/game.dat")));
    for (const char* n : {"data/bp.dat.new", "data/E.dat.new", "data/game.dat.new"})
        EXPECT_FALSE(std::filesystem::exists(File(n))) << n;

    std::filesystem::remove_all(File("data/hero.dat.new"));
    LeaveRestartRecord(gsPlaying);
    testing::internal::CaptureStderr();
    Start();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(P->GameState(), gsMainMenu);
}

} // namespace
