/*
 * Checks where the program looks for its data and where it writes, given its own folder and two
 * optional folders from the command line. The tests run against a real scratch tree, so they also
 * see which folders get created. Results come back as an assets path, a saves path and an error
 * text that is empty on success.
 */
#include "app/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A scratch tree with a build-like folder (program beside its data) and an installed
// prefix (bin/ and share/korvanta), and XDG_DATA_HOME pointed into it for the test.
class FileLocationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test programs running side by side out of each other's
        // tree. Anything left under the same name is removed first.
        root = fs::temp_directory_path() / ("korvanta_paths_" + std::to_string(::getpid()));
        fs::remove_all(root);
        build = root / "build";
        prefix = root / "prefix";
        fs::create_directories(build / "data");
        std::ofstream(build / "data/sprite.x") << "mesh";
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "share/korvanta/data");
        // The old value is copied into a string because setenv may invalidate the pointer from
        // getenv. An optional keeps unset apart from set but empty, and TearDown restores
        // whichever it was.
        if (const char* old = std::getenv("XDG_DATA_HOME")) savedXdg = old;
        ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    }
    void TearDown() override {
        if (savedXdg)
            ::setenv("XDG_DATA_HOME", savedXdg->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }
    fs::path root, build, prefix;
    std::optional<std::string> savedXdg;
};

TEST_F(FileLocationsTest, BuildFolderReadsAndWritesBesideTheProgram) {
    // Empty paths stand for options that were not given. The data folder beside the program
    // decides for both reading and writing, and nothing may be created in the player's folder.
    auto where = FindFileLocations(build, {}, {});
    EXPECT_EQ(where.error, "");
    EXPECT_EQ(where.assets, build);
    EXPECT_EQ(where.saves, build);
    EXPECT_FALSE(fs::exists(root / "xdg/korvanta"));
}

TEST_F(FileLocationsTest, InstalledReadsTheShareFolderAndWritesThePlayersFolder) {
    // bin has no data folder of its own, so the assets come from share beside it. The saves folder
    // did not exist before this call, which has to create it.
    auto where = FindFileLocations(prefix / "bin", {}, {});
    EXPECT_EQ(where.error, "");
    EXPECT_EQ(where.assets, prefix / "share/korvanta");
    EXPECT_EQ(where.saves, root / "xdg/korvanta");
    EXPECT_TRUE(fs::is_directory(root / "xdg/korvanta")) << "made at the first start";
}

TEST_F(FileLocationsTest, CommandLineFoldersWinForOneRun) {
    struct Case {
        const char* name;
        fs::path program, data, save, wantAssets, wantSaves;
    };
    // A save folder changes only where files are written. A data folder alone moves both: with
    // data = build, the saves go to build as well and not to the player's folder. With both given,
    // each decides its own part.
    const Case cases[] = {
        {"save-dir installed",
         prefix / "bin",
         {},
         root / "mine",
         prefix / "share/korvanta",
         root / "mine"},
        {"save-dir in build", build, {}, root / "mine", build, root / "mine"},
        {"data only", prefix / "bin", build, {}, build, build},
        {"both", prefix / "bin", build, root / "mine", build, root / "mine"},
    };
    for (const auto& c : cases) {
        auto where = FindFileLocations(c.program, c.data, c.save);
        EXPECT_EQ(where.error, "") << c.name;
        EXPECT_EQ(where.assets, c.wantAssets) << c.name;
        EXPECT_EQ(where.saves, c.wantSaves) << c.name;
        EXPECT_TRUE(fs::is_directory(where.saves)) << c.name;
    }
}

TEST_F(FileLocationsTest, MissingFoldersAreErrorsNotGuesses) {
    fs::remove_all(prefix / "share");
    EXPECT_NE(FindFileLocations(prefix / "bin", {}, {}).error, "");
    // The program's folder holds usable data, yet a wrong folder on the command line must give an
    // error rather than a quiet return to it.
    EXPECT_NE(FindFileLocations(build, root / "nowhere", {}).error, "");
    std::ofstream(root / "file") << "x";
    EXPECT_NE(FindFileLocations(build, {}, root / "file").error, "") << "a file, not a folder";
}

} // namespace
