// The service's signing key: its file, made once and readable by its owner alone, and the one
// key every process on a database signs its game numbers with.
#include "digest.h"
#include "server_process.h"
#include "signing_key.h"

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <thread>

namespace {

using scoreserver::SigningKey;
using scoretest::ChildProcess;
using scoretest::TempFolder;

// The secret half of a key file in hex. The 69 bytes are 5 of header, 32 of secret and 32 of
// public key. A file of another size gives "", and since "" is found in any log, the checks that a
// secret is absent then fail rather than pass unnoticed.
std::string Secret(const std::string& file) {
    std::string bytes = scoretest::ReadFile(file);
    return bytes.size() == 69 ? scoreserver::Hex(bytes.substr(5, 32)) : "";
}

TEST(SigningKeyFile, IsMadeOnceForEveryoneAndReadableByItsOwnerAlone) {
    TempFolder folder;
    const std::string path = folder.File("signing.key");
    // Several processes starting at once on one file end with one key.
    std::vector<std::string> publics(8);
    // `publics` has its full size before the threads start, so each writes to an element of its
    // own that does not move. All are joined before the results are read.
    std::vector<std::thread> starts;
    for (auto& seen : publics)
        starts.emplace_back([&] { seen = SigningKey::LoadOrCreate(path).PublicKey(); });
    for (auto& start : starts) start.join();
    EXPECT_EQ(std::set<std::string>(publics.begin(), publics.end()).size(), 1u);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 69);
    // Loading again must read the existing file; a key made anew would have another public half.
    SigningKey again = SigningKey::LoadOrCreate(path);
    EXPECT_EQ(again.PublicKey(), publics[0]);
    EXPECT_TRUE(scoreserver::SignatureHolds(again.Sign("game"), "game", publics[0]));
    EXPECT_FALSE(scoreserver::SignatureHolds(again.Sign("game"), "gamf", publics[0]));

    // Gives the error's text, or "taken" if the file was accepted, so a missing refusal shows up
    // as "taken" in the failure message.
    auto refusal = [](const std::string& file) {
        try {
            SigningKey::LoadOrCreate(file);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("taken");
    };
    ::chmod(path.c_str(), 0640);
    // 0640 adds only the group's read bit to 0600, and that is already enough to be refused.
    EXPECT_NE(refusal(path).find("others may read it"), std::string::npos) << refusal(path);
    ::chmod(path.c_str(), 0600);
    std::string bytes = scoretest::ReadFile(path);
    // The first two have the wrong length, 40 and 70 bytes. The third changes byte 4, the last of
    // the header. The fourth keeps length and header but changes byte 60, inside the public half
    // (bytes 37 to 68), and so gets a different message.
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } damaged[] = {
        {"cut short", bytes.substr(0, 40), "is not a signing key"},
        {"one byte more", bytes + "x", "is not a signing key"},
        {"another format", bytes.substr(0, 4) + "\x02" + bytes.substr(5), "is not a signing key"},
        {"its public half changed", bytes.substr(0, 60) + "x" + bytes.substr(61), "is damaged"},
    };
    for (const auto& file : damaged) {
        const std::string other = folder.File(std::string("bad-") + file.what);
        {
            // The inner block closes the stream, so the bytes are on disk before the key is
            // loaded. The chmod after it matters too: a file others may read would be refused for
            // its mode instead of its contents.
            std::ofstream out(other, std::ios::binary);
            out << file.bytes;
        }
        ::chmod(other.c_str(), 0600);
        EXPECT_NE(refusal(other).find(file.why), std::string::npos)
            << file.what << ": " << refusal(other);
    }
    EXPECT_NE(refusal(folder.File("no/such/folder/signing.key")).find("cannot be made"),
              std::string::npos);
}

TEST(ServiceKey, EveryProcessOnADatabaseSignsWithTheOneKeyAndNeverShowsIt) {
    TempFolder folder;
    const std::string db = folder.File("scores.sqlite");
    {
        scoretest::ServerProcess first(db, {}, folder.File("first.log"));
        ASSERT_TRUE(first.Ready());
        // The expected key is loaded from the default path. Had the server put its key elsewhere,
        // LoadOrCreate would make a new one there and the comparison would fail.
        auto key = first.Fetch("/cgi/version.pl?servicekey&prg=Korvanta");
        ASSERT_TRUE(key);
        // The default key lies beside the database.
        EXPECT_EQ(key->body,
                  "OK|" +
                      scoreserver::Hex(SigningKey::LoadOrCreate(db + "-signing.key").PublicKey()));
        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait(10), 0);
        EXPECT_EQ(first.Log().find(Secret(db + "-signing.key")), std::string::npos);
    }
    // Same database, another key: the first server has already tied the database to its own. This
    // process should exit by itself, so it needs no free port.
    ChildProcess other({KORVANTA_SCORES_PATH, "--listen", "127.0.0.1:1", "--db", db,
                        "--signing-key", folder.File("other.key")},
                       folder.File("other.log"));
    EXPECT_EQ(other.Wait(20), 1);
    std::string log = scoretest::ReadFile(folder.File("other.log"));
    EXPECT_NE(log.find("is not the one this database's game numbers are signed with"),
              std::string::npos)
        << log;
    ASSERT_FALSE(Secret(folder.File("other.key")).empty()) << "made before it was refused";
    EXPECT_EQ(log.find(Secret(folder.File("other.key"))), std::string::npos);
    EXPECT_EQ(log.find(Secret(db + "-signing.key")), std::string::npos);

    // The operator makes the key several processes share: admin key, needing no database,
    // makes it once and names its public half.
    const std::string shared = folder.File("shared.key");
    std::string said[2];
    // Both runs name the same key file and share one output file, which is therefore read as soon
    // as each run has ended.
    for (auto& text : said) {
        ChildProcess made({KORVANTA_SCORES_PATH, "admin", "key", shared}, folder.File("key.txt"));
        EXPECT_EQ(made.Wait(20), 0);
        text = scoretest::ReadFile(folder.File("key.txt"));
    }
    // The newlines at both ends make this match a whole line of output. The key is loaded after
    // both runs, so both must have named the one still on disk.
    const std::string line =
        "\npublic key " + scoreserver::Hex(SigningKey::LoadOrCreate(shared).PublicKey()) + "\n";
    for (const auto& text : said)
        EXPECT_NE(text.find(line), std::string::npos) << "made once: " << text;
    ChildProcess unreadable({KORVANTA_SCORES_PATH, "admin", "key", folder.File("none/k.key")},
                            folder.File("bad.txt"));
    EXPECT_EQ(unreadable.Wait(20), 1);

    // PostgreSQL serves several processes: it has no file of its own to put the key beside.
    ChildProcess unkeyed({KORVANTA_SCORES_PATH, "--listen", "127.0.0.1:1", "--db",
                          "postgresql://nobody@127.0.0.1:1/nothing"},
                         folder.File("unkeyed.log"));
    // Started directly because ServerProcess would add --signing-key for a PostgreSQL URL. No
    // database has to answer at that address: the complaint is about the missing option.
    EXPECT_EQ(unkeyed.Wait(20), 1);
    EXPECT_NE(scoretest::ReadFile(folder.File("unkeyed.log")).find("needs --signing-key FILE"),
              std::string::npos)
        << scoretest::ReadFile(folder.File("unkeyed.log"));
}

} // namespace
