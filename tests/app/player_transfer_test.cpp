// The player's key taken to another machine: exported as the same bytes, readable by the
// player alone; imported in place of the key there, which is kept beside it; and neither
// done with a file that is not a key.
#include "app/player_transfer.h"
#include "core/files.h"
#include "core/hex.h"
#include "scores/game_numbers.h"
#include "scores/player_key.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Two folders under one temporary root stand for two machines, a and b, each with the data folder
// that key files go into. The root is removed before and after every test.
class PlayerTransfer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number keeps test processes running side by side out of each other's
        // folders. A folder left by an earlier process with the same number is cleared next.
        root = fs::temp_directory_path() / ("korvanta_transfer_" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* machine : {"a/data", "b/data"}) fs::create_directories(root / machine);
    }
    void TearDown() override { fs::remove_all(root); }

    // A machine's save folder with a key of its own.
    std::vector<uint8_t> GiveKey(const fs::path& save) {
        const auto key = scores::PlayerKey::Make();
        EXPECT_TRUE(key);
        const auto bytes = key->Encode();
        EXPECT_TRUE(WriteFileAtomic(RealFiles(), save / scores::kPlayerKeyFile, bytes, true));
        // Returned as a vector so that it compares directly with what Bytes reads back.
        return {bytes.begin(), bytes.end()};
    }

    // A file that could not be read gives an empty optional, which equals no vector, so a missing
    // file fails a comparison even with empty bytes.
    static std::optional<std::vector<uint8_t>> Bytes(const fs::path& file) {
        return ReadFileBytes(file, 200);
    }

    static unsigned Mode(const fs::path& file) {
        struct stat st {};
        // Only the permission bits are kept. A file that cannot be examined gives 0 and so fails
        // the check for 0600.
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }

    fs::path root;
};

TEST_F(PlayerTransfer, TheKeyGoesToAnotherMachineAndReplacesItsOwn) {
    const fs::path a = root / "a", b = root / "b", file = root / "me.key";
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExportPlayer(a, file), 1) << "no key yet";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("first start"), std::string::npos);

    const auto mine = GiveKey(a);
    const auto theirs = GiveKey(b);
    // A game number is put on machine b beforehand, so that its absence after the import shows it
    // was removed.
    ASSERT_TRUE(
        WriteFileAtomic(b / scores::kGameNumberFile, scores::EncodeKeptNumber({{}, {1, 2, {}}})));
    // One capture spans the export and both imports, so the search for the secret below covers all
    // they print.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExportPlayer(a, file), 0);
    EXPECT_EQ(Bytes(file), mine);
    EXPECT_EQ(Mode(file), 0600u);

    EXPECT_EQ(ImportPlayer(b, file), 0);
    EXPECT_EQ(Bytes(b / scores::kPlayerKeyFile), mine);
    EXPECT_EQ(Mode(b / scores::kPlayerKeyFile), 0600u);
    EXPECT_EQ(Bytes(b / "data/player.key.old"), theirs) << "the key replaced is kept";
    EXPECT_FALSE(fs::exists(b / scores::kGameNumberFile)) << "issued to the key replaced";
    // Once more: nothing to replace.
    EXPECT_EQ(ImportPlayer(b, file), 0);
    // Had the second import set the key aside again, this file would now hold `mine` and the
    // replaced key would be lost.
    EXPECT_EQ(Bytes(b / "data/player.key.old"), theirs);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("is this machine's already"), std::string::npos) << said;
    // The secret is the 32 bytes from offset 5. Looking for its first 16 hex digits, 8 bytes, also
    // finds a secret printed only in part.
    const std::string secret = HexOf(std::span(mine).subspan(5, 32));
    EXPECT_EQ(said.find(secret.substr(0, 16)), std::string::npos) << "the secret is never shown";
}

TEST_F(PlayerTransfer, AFileThatIsNotAKeyChangesNothing) {
    const fs::path b = root / "b";
    const auto theirs = GiveKey(b);
    auto changed = theirs;
    // The length stays right, so this file can be refused only by looking at its contents.
    changed[10] ^= 1; // the public half no longer the secret's
    // Nothing at all, a beginning without the rest, one changed bit, and one byte too many.
    const std::vector<std::vector<uint8_t>> files = {
        {}, {'K', 'P', 'L', 'R'}, changed, std::vector<uint8_t>(theirs.size() + 1, 7)};
    for (const auto& bytes : files) {
        ASSERT_TRUE(WriteFileAtomic(root / "bad.key", bytes));
        testing::internal::CaptureStderr();
        EXPECT_EQ(ImportPlayer(b, root / "bad.key"), 1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a player key"),
                  std::string::npos);
        // Checked after each refusal: the file has to be judged before the present key is moved or
        // overwritten.
        EXPECT_EQ(Bytes(b / scores::kPlayerKeyFile), theirs);
        EXPECT_FALSE(fs::exists(b / "data/player.key.old"));
    }
    EXPECT_EQ(ImportPlayer(b, root / "missing.key"), 1);
}

} // namespace
