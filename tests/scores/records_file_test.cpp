/*
 * Checks how the high score table is turned into bytes, read back from disk and repaired. The
 * first tests compare the encoder and decoder with a reference file and with bytes worked out by
 * hand. The next ones run the load, write and reset functions on real files under the fixture's
 * save folder, where a damaged table is moved aside and the defaults take its place. The last
 * three make a whole program and check its table in memory against the file it leaves behind.
 */
#include "scores/records_file.h"

#include "app/form.h"
#include "app/program.h"
#include "core/files.h"
#include "menus/table_ops.h"

#include "common/program_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Bytes = std::vector<uint8_t>;

// A failed read gives empty bytes, the same as an empty file, so comparisons need no separate
// check for a missing file.
Bytes Read(const std::filesystem::path& f) {
    return ReadFileBytes(f, 100000).value_or(Bytes{});
}

// Replaces whatever the file held. The stream makes no folders, so the one holding the file must
// exist already.
void Put(const std::filesystem::path& f, const Bytes& b) {
    std::ofstream(f, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The default table as the game must write it, made by hand once.
Bytes Golden() {
    // Found beside this source file through __FILE__, so the source tree must be there when the
    // tests run.
    return Read(std::filesystem::path(__FILE__).parent_path() / "data/records_default.dat");
}

class RecordsFile : public ProgramFixture {
  protected:
    RecordsFile() : ProgramFixture("korvanta_records") {}
    // The running program uses this same path, so a test can plant a file here before FormCreate
    // or LoadHighScores.
    std::filesystem::path File() { return saveRoot / "data/records.dat"; }
    std::filesystem::path Bad() { return saveRoot / "data/records.dat.bad"; }
};

TEST_F(RecordsFile, ReferenceFileHoldsTheDefaultTable) {
    ASSERT_EQ(Golden().size(), kRecordsFileSize);
    auto decoded = DecodeHighScores(Golden());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, DefaultHighScores());
}

TEST_F(RecordsFile, EveryFieldIsInItsPlaceLittleEndian) {
    THighScoreTable t = DefaultHighScores();
    t[1].NameLength = 3;
    // Only the first three letters count as the name; the q's behind them must survive encoding
    // and decoding too.
    t[1].Name = {'B', 'o', 'b', 'q', 'q', 'q', 'q', 'q', 'q', 'q'};
    t[1].Unused = 0xA5;
    t[1].Score = 0x01020304;
    t[9].Score = -2;
    const auto bytes = EncodeHighScores(t);
    // An entry takes 16 bytes: the name's length, ten name bytes, the unused byte at 11 and the
    // score at 12 to 15. Entry 1 therefore fills bytes 16 to 31.
    const Bytes second(bytes.begin() + 16, bytes.begin() + 32);
    EXPECT_EQ(second,
              (Bytes{3, 'B', 'o', 'b', 'q', 'q', 'q', 'q', 'q', 'q', 'q', 0xA5, 4, 3, 2, 1}));
    // The last score starts at 9 * 16 + 12 = 156, and -2 is stored in two's complement.
    EXPECT_EQ(Bytes(bytes.begin() + 156, bytes.end()), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(DecodeHighScores(bytes), t);
}

TEST_F(RecordsFile, MissingFileGivesAndWritesTheDefaultTable) {
    EXPECT_EQ(LoadHighScoresFile(RealFiles(), File()), DefaultHighScores());
    EXPECT_EQ(Read(File()), Golden());
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".tmp"));
}

TEST_F(RecordsFile, ClearingWithoutAFileWritesTheDefaultFile) {
    // Starts zeroed, so equality with the defaults shows that the reset filled the table in memory
    // as well as the file.
    THighScoreTable t{};
    ResetHighScoresFile(RealFiles(), File(), t);
    EXPECT_EQ(t, DefaultHighScores());
    EXPECT_EQ(Read(File()), Golden());
}

TEST_F(RecordsFile, ClearingReplacesAWrittenTable) {
    THighScoreTable t = DefaultHighScores();
    InsertResult(t, 1, "Winner", 5000);
    WriteHighScoresFile(RealFiles(), File(), t);
    ResetHighScoresFile(RealFiles(), File(), t);
    EXPECT_EQ(Read(File()), Golden());
}

TEST_F(RecordsFile, BytesPastTheTableAreIgnoredAndTheFileLeftAlone) {
    THighScoreTable t = DefaultHighScores();
    InsertResult(t, 4, "Zed", 777);
    auto table = EncodeHighScores(t);
    Bytes longer(table.begin(), table.end());
    longer.insert(longer.end(), {1, 2, 3, 4, 5});
    Put(File(), longer);
    EXPECT_EQ(LoadHighScoresFile(RealFiles(), File()), t);
    EXPECT_EQ(Read(File()), longer);
    EXPECT_FALSE(std::filesystem::exists(Bad()));
}

TEST_F(RecordsFile, DamagedFileIsKeptAsideAndTheDefaultsWritten) {
    const Bytes golden = Golden();
    Bytes longName = golden;
    // Byte 32 is the name length of the third entry (2 * 16); 11 is one more than the name field
    // holds.
    longName[32] = 11;
    const struct {
        const char* why;
        Bytes bytes;
    } cases[] = {{"empty", {}},
                 {"short", Bytes(golden.begin(), golden.end() - 1)},
                 {"name longer than ten", longName}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Otherwise the copy set aside for the previous case could pass for this one's.
        std::filesystem::remove(Bad());
        Put(File(), c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadHighScoresFile(RealFiles(), File()), DefaultHighScores());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("records.dat is damaged"), std::string::npos) << err;
        EXPECT_EQ(Read(Bad()), c.bytes);
        EXPECT_EQ(Read(File()), Golden());
    }
}

TEST_F(RecordsFile, UnreadableFileIsKeptAsideToo) {
    // A folder in the file's place opens but cannot be read.
    std::filesystem::create_directories(File() / "inside");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadHighScoresFile(RealFiles(), File()), DefaultHighScores());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(Bad() / "inside"));
    EXPECT_EQ(Read(File()), Golden());
}

TEST_F(RecordsFile, StoringAResultKeepsTheSpareBytesAsRead) {
    Bytes file = Golden();
    // Gives each entry's unused byte its own value, 0x10 to 0x19, so the bytes can be followed
    // when entries move.
    for (int k = 0; k < 10; ++k) file[16 * k + 11] = static_cast<uint8_t>(0x10 + k);
    Put(File(), file);
    MakeProgram();
    LoadHighScores(*P);
    P->Game.SetScore(950);
    P->EntryPosition = HighScorePosition(*P);
    // Positions count from 1, so the new entry lands in HighScores[1].
    ASSERT_EQ(P->EntryPosition, 2);
    ASSERT_TRUE(StoreResultInTable(*P, "Ada"));
    const Bytes written = Read(File());
    ASSERT_EQ(written.size(), kRecordsFileSize);
    // Entries 2 to 9 moved down with their bytes; the new entry keeps its place's byte.
    const Bytes unused = {written[11], written[27],  written[43],  written[59],  written[75],
                          written[91], written[107], written[123], written[139], written[155]};
    // 0x11 appears twice: once in the new entry, which keeps what stood at its place, and once in
    // the old second entry, now third. 0x19 went with the last entry, pushed off the table.
    EXPECT_EQ(unused, (Bytes{0x10, 0x11, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));
    EXPECT_EQ(P->HighScores[1].NameText(), "Ada");
    EXPECT_EQ(P->HighScores[1].Score, 950);
    EXPECT_EQ(DecodeHighScores(written), P->HighScores);
}

TEST_F(RecordsFile, NoPlaceToStoreLeavesTableAndFileAlone) {
    MakeProgram();
    LoadHighScores(*P);
    const Bytes before = Read(File());
    P->Game.SetScore(50);
    P->EntryPosition = HighScorePosition(*P);
    // Position 0 means the score earned no place, and storing then returns false.
    EXPECT_EQ(P->EntryPosition, 0);
    EXPECT_FALSE(StoreResultInTable(*P, "Nobody"));
    EXPECT_EQ(P->HighScores, DefaultHighScores());
    EXPECT_EQ(Read(File()), before);
}

TEST_F(RecordsFile, TheGameStartsAndRunsOnWithADamagedFile) {
    Put(File(), {1, 2, 3});
    MakeProgram();
    // Keeps the message about the damaged file out of the test's output.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(FormCreate(*P));
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < 5; ++i) {
        clock.advance(15);
        E().frame();
    }
    EXPECT_EQ(P->GameState(), gsMainMenu);
    EXPECT_EQ(P->Frames, 5u);
    EXPECT_EQ(P->HighScores, DefaultHighScores());
    EXPECT_EQ(Read(Bad()), (Bytes{1, 2, 3}));
    EXPECT_EQ(Read(File()), Golden());
}

} // namespace
