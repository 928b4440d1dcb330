// What an operator does while the service runs, on both databases: list, remove, ban,
// prune and back up with korvanta-scores admin; read and change a SQLite file from another
// process; and upgrade from the previous release's schema.
#include "players.h"
#include "schema.h"
#include "scores/codec.h"
#include "server_fixture.h"
#include "server_process.h"
#include "test_sql.h"

namespace {

using scoretest::Backend;
using scoretest::ChildProcess;
using scoretest::Execute;
using scoretest::Number;
using scoretest::ServerProcess;

// Whole seconds since the epoch, the unit of the result times that the tests insert.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs the real server and the admin command as separate processes on one database, so what they
// know of each other passes through that database. Tests of this class run once for each backend
// they are instantiated with.
class OperatorTest : public scoretest::OnEachDatabase {
  protected:
    // korvanta-scores admin ARGS on the test's database: exit code and output.
    std::pair<int, std::string> Admin(std::vector<std::string> args) {
        // The caller gives the action and its arguments alone; {"remove", "5"} becomes the
        // program, admin, --db, the database, remove, 5.
        args.insert(args.begin(), {KORVANTA_SCORES_PATH, "admin", "--db", db});
        ChildProcess admin(args, folder.File("admin.txt"));
        // The output is read after the process has ended, so the text is complete when the exit
        // code is returned.
        int code = admin.Wait(30);
        return {code, scoretest::ReadFile(folder.File("admin.txt"))};
    }
    // Submits as the old game does: it fetches a check value, then sends the result with it. Both
    // requests carry the same address in `from`, so that the server sees one client. When the
    // first request gets no reply, the submission goes out with whatever CheckValueOf makes of an
    // empty text.
    httplib::Result Submit(ServerProcess& server, const std::string& name, int score,
                           const std::string& from = "") {
        auto check = server.Fetch("/cgi/version.pl?version&prg=Korvanta", from);
        std::string p = scoretest::CheckValueOf(check ? check->body : "");
        return server.Fetch("/cgi/version.pl?hs&prg=Korvanta&inf=" +
                                scores::EncodeText(scores::SubmissionText(name, score, p, "Peru")),
                            from);
    }
    std::string Json(ServerProcess& server) {
        // A page of a moment ago may be served for up to a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        return server.Fetch("/cgi/version.pl?prg=Korvanta&show&type=0&format=json")->body;
    }

    scoretest::TempFolder folder;
    // The database belongs to the base class, which is constructed before this reference is bound
    // to its location.
    const std::string& db = database.Location();
};

// The steps build on each other: results stored early are removed, counted, pruned and backed up
// later, and the totals near the end depend on every step before them. Adding a submission or an
// admin action here changes those totals.
TEST_P(OperatorTest, AdminActsOnARunningService) {
    ServerProcess server(db, {"--trusted-proxy", "127.0.0.1/32"}, folder.File("server.log"));
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(Submit(server, "Cheater", 99999)->body.substr(0, 2), "OK");
    ASSERT_EQ(Submit(server, "Honest", 500)->body.substr(0, 2), "OK");
    // Old results of one player, straight into the table: the best of their week and month,
    // and one below it.
    for (const char* score : {"7", "3"})
        Execute(GetParam(), db,
                "INSERT INTO results (name, country, score, at, week, month, country_key, player) "
                "VALUES ('Ancient', 'Peru', " +
                    std::string(score) + ", " + std::to_string(Now() - 90 * 86400) +
                    ", 0, 0, 'peru', 'name:ancient')");

    auto [listed, list] = Admin({"list"});
    ASSERT_EQ(listed, 0) << list;
    auto line = list.find("Cheater");
    ASSERT_NE(line, std::string::npos) << list;
    // Cuts out what stands before the name on its line. If no newline comes before it, rfind gives
    // npos, npos + 1 wraps to 0, and the cut starts at the beginning of the text.
    std::string id = list.substr(list.rfind('\n', line) + 1, line - list.rfind('\n', line) - 1);
    // The id is the first column: the padding before it goes first, then everything from the next
    // space on, so "  12 ..." leaves "12". In the other order the leading padding would be taken
    // for the end of the id.
    id.erase(0, id.find_first_not_of(' '));
    id.erase(id.find(' '));

    // The exit code tells the outcomes apart: 0 for done, 1 for a well-formed request that finds
    // nothing to act on, 2 for an argument that is not accepted.
    EXPECT_EQ(Admin({"remove", id}).first, 0);
    EXPECT_EQ(Admin({"remove", id}).first, 1) << "gone already";
    // The removal was made by another process, yet the running server's own page must show it.
    std::string json = Json(server);
    EXPECT_EQ(json.find("Cheater"), std::string::npos) << json;
    EXPECT_NE(json.find("Honest"), std::string::npos) << json;

    // One command takes names, networks and players' keys, and tells them apart by their form.
    EXPECT_EQ(Admin({"ban", "cheater"}).first, 0);
    EXPECT_EQ(Admin({"ban", "198.51.100.0/24"}).first, 0);
    EXPECT_EQ(Admin({"ban", "x; DROP TABLE results"}).first, 2);
    EXPECT_EQ(Admin({"reverify", "1; DROP TABLE runs"}).first, 2);
    // The id is well formed but its result was removed above, so the answer is 1 with a reason and
    // not 2.
    auto [noRun, noRunText] = Admin({"reverify", id});
    EXPECT_EQ(noRun, 1) << "a removed result has no run to verify";
    EXPECT_NE(noRunText.find("has no run"), std::string::npos) << noRunText;
    auto [counted, counts] = Admin({"runs"});
    EXPECT_EQ(counted, 0);
    // Ancient came before recordings; Honest from an older game, without a player's key.
    EXPECT_NE(counts.find("no run                 2\n"), std::string::npos) << counts;
    // Three results stand at this point, Honest and the two of Ancient, and the two lines account
    // for all of them: 2 + 1. The removed Cheater is in neither.
    EXPECT_NE(counts.find("not checked            1\n"), std::string::npos) << counts;
    // The ban was given as "cheater" and must hold for the name in other letter case.
    EXPECT_EQ(Submit(server, "CHEATER", 5)->status, 403);
    EXPECT_EQ(Submit(server, "Other", 5, "198.51.100.77")->status, 403);
    EXPECT_EQ(Submit(server, "Other", 5, "198.51.101.77")->body.substr(0, 2), "OK");

    // A player's key: banned, and its name freed for another.
    const scoretest::TestPlayer ada, eve;
    // Plays one signed game and returns the reply's text: a ticket for the player's key, a check
    // value, then the result signed over both. When the server gives no ticket it returns "no game
    // number" without submitting, which is how a banned key shows below.
    auto send = [&](const scoretest::TestPlayer& who, const std::string& name) {
        auto ticket = scoretest::TestPlayer::TicketOf(server.Fetch(who.GameTarget())->body);
        std::string p =
            scoretest::CheckValueOf(server.Fetch("/cgi/version.pl?version&prg=Korvanta")->body);
        return ticket ? server.Fetch(who.Sign(*ticket, name, 50, p, "Peru", "r").Target())->body
                      : "no game number";
    };
    // The first accepted result ties the name to ada's key, so the same name signed by eve's key
    // is refused until the operator releases it.
    EXPECT_EQ(send(ada, "Ada").substr(0, 2), "OK");
    EXPECT_EQ(send(eve, "Ada"), "ERR|the name Ada belongs to another player");
    // Release finds the name whatever its letter case. It frees the name but leaves ada's stored
    // result, so two results named Ada count in the backup below.
    EXPECT_EQ(Admin({"release", "ADA"}).first, 0);
    EXPECT_EQ(Admin({"release", "ADA"}).first, 1) << "no one holds it now";
    EXPECT_EQ(Admin({"release", "a'b"}).first, 2);
    EXPECT_EQ(send(eve, "Ada").substr(0, 2), "OK");
    EXPECT_EQ(Admin({"ban", eve.Pk()}).first, 0);
    // A banned key is stopped at the first step, before any result can be signed; the line after
    // this one shows the reply that the ticket request got.
    EXPECT_EQ(send(eve, "Eve"), "no game number");
    EXPECT_EQ(server.Fetch(eve.GameTarget())->body, "ERR|refused by the operator");

    // Ancient's two results are 90 days old, past the limit of 30. Both were inserted with week 0
    // and month 0, so there is one week and one month to archive. The 7 is the best of them and
    // stays; the 3 is removed.
    auto [pruned, pruneText] = Admin({"prune", "--older-than", "30"});
    EXPECT_EQ(pruned, 0);
    // The old week's and month's archives are kept first, and the best stands in them.
    EXPECT_NE(pruneText.find("kept 2 archives, removed 1 results"), std::string::npos) << pruneText;
    std::string afterPrune = Json(server);
    EXPECT_NE(afterPrune.find("\"name\":\"Ancient\",\"country\":\"Peru\",\"score\":7"),
              std::string::npos)
        << afterPrune;
    // The usual page lists each player's best, where the 3 would be missing even without pruning.
    // The view of all results shows that the row is really gone.
    EXPECT_EQ(server.Fetch("/cgi/version.pl?prg=Korvanta&show&type=0&format=json&view=all")
                  ->body.find("\"score\":3,"),
              std::string::npos);

    std::string copy = folder.File("backup.copy");
    auto [backedUp, backupText] = Admin({"backup", copy});
    ASSERT_EQ(backedUp, 0) << backupText;
    EXPECT_EQ(Admin({"backup", copy}).first, 1) << "an existing file is never overwritten";
    if (GetParam() == Backend::Sqlite) {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(handle, "SELECT count(*) FROM results", -1, &count, nullptr);
        ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
        // Six results had been stored and not removed by hand: Honest, Ancient's 7 and 3, Other,
        // and Ada twice, once for each key. Pruning took the 3, which leaves five.
        EXPECT_EQ(sqlite3_column_int(count, 0), 5);
        sqlite3_finalize(count);
        sqlite3_close(handle);
    } else {
        // Listing the archive's contents needs no database to restore into, and fails if the file
        // is not a readable archive.
        ChildProcess restore({"pg_restore", "--list", copy}, folder.File("restore.txt"));
        EXPECT_EQ(restore.Wait(30), 0) << scoretest::ReadFile(folder.File("restore.txt"));
        EXPECT_NE(scoretest::ReadFile(folder.File("restore.txt")).find("TABLE DATA public results"),
                  std::string::npos);
    }
    // Every action is in the database's log, and the service went on serving.
    EXPECT_EQ(Number(GetParam(), db, "SELECT count(*) FROM admin_log"), 7);
    // The seven logged actions are the removal, three bans, the release, the prune and the backup.
    // Requests that found nothing or were refused leave no row, and neither do list and runs. The
    // text keeps the name as the operator typed it, here ADA although the player wrote Ada.
    EXPECT_EQ(Number(GetParam(), db,
                     "SELECT count(*) FROM admin_log WHERE action = 'released name ADA' OR "
                     "action = 'banned key " +
                         eve.Pk() + "'"),
              2);
    EXPECT_EQ(Number(GetParam(), db,
                     "SELECT count(*) FROM admin_log WHERE action = 'banned name cheater'"),
              1);
    EXPECT_EQ(server.Fetch("/health")->status, 200);
}

// A suite of its own, so that its tests can be instantiated for SQLite alone while those of
// OperatorTest run on both databases.
class SqliteOperatorTest : public OperatorTest {};

// Other processes may read, change and copy the file while the server has it open, but a second
// server may not start on it.
TEST_P(SqliteOperatorTest, AnotherProcessReadsAndChangesTheFileWhileItRuns) {
    ServerProcess server(db, {}, folder.File("server.log"));
    ASSERT_TRUE(server.Ready());
    ASSERT_EQ(Submit(server, "Kept", 10)->body.substr(0, 2), "OK");
    ASSERT_EQ(Submit(server, "Cheat", 20)->body.substr(0, 2), "OK");
    Execute(GetParam(), db, "PRAGMA integrity_check; DELETE FROM results WHERE name = 'Cheat';");
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    sqlite3* copy = nullptr;
    ASSERT_EQ(sqlite3_open(folder.File("copy.sqlite").c_str(), &copy), SQLITE_OK);
    // The destination comes first and the source second; exchanged, the empty copy would overwrite
    // the live database.
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", handle, "main");
    ASSERT_NE(backup, nullptr);
    // A page count of -1 copies everything in one step, so SQLITE_DONE is the expected answer at
    // once.
    EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
    // The backup is finished before either connection is closed, because sqlite3_close refuses a
    // connection that a backup still uses.
    sqlite3_backup_finish(backup);
    sqlite3_close(copy);
    sqlite3_close(handle);
    EXPECT_EQ(Json(server).find("Cheat\""), std::string::npos);
    EXPECT_EQ(Submit(server, "After", 30)->body.substr(0, 2), "OK") << "the server still writes";
    // A second server on the same file would keep check values of its own: it stops.
    ChildProcess second({KORVANTA_SCORES_PATH, "--listen", "127.0.0.1:1", "--db", db},
                        folder.File("second.log"));
    EXPECT_EQ(second.Wait(10), 1);
    // The exit code alone does not say why the second server stopped; the message shows that it
    // was the lock on the database.
    EXPECT_NE(scoretest::ReadFile(folder.File("second.log")).find("database is locked"),
              std::string::npos);
}

// The first release's schema, exactly as it made it.
constexpr const char* kFirstSqlite = R"(
CREATE TABLE IF NOT EXISTS korvanta_schema (version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS results (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    country TEXT NOT NULL,
    score BIGINT NOT NULL,
    at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS results_rank ON results (score DESC, at, id);
CREATE TABLE IF NOT EXISTS checks (p TEXT PRIMARY KEY, issued BIGINT NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS checks_issued ON checks (issued);
INSERT INTO korvanta_schema (version) VALUES (1);
)";

// The same tables and version row for PostgreSQL. The id comes from BIGSERIAL, and WITHOUT ROWID,
// which is SQLite's own, is left out.
constexpr const char* kFirstPostgres = R"(
CREATE TABLE IF NOT EXISTS korvanta_schema (version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS results (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    country TEXT NOT NULL,
    score BIGINT NOT NULL,
    at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS results_rank ON results (score DESC, at, id);
CREATE TABLE IF NOT EXISTS checks (p TEXT PRIMARY KEY, issued BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS checks_issued ON checks (issued);
INSERT INTO korvanta_schema (version) VALUES (1);
)";

// From the first release's database and from each later one's (the first with the
// migrations of that release run on it, as that release made and upgraded its databases),
// each with results and an open check value: the new server brings it to the current
// version, each player's best (by name, for results of no key) among them.
TEST_P(OperatorTest, TheNewServerMigratesEarlierReleasesDatabases) {
    const Backend backend = GetParam();
    // Covers each starting version below the current one, so a new migration is tested from all of
    // them as soon as kSchemaVersion is raised.
    for (int version = 1; version < scoreserver::kSchemaVersion; ++version) {
        SCOPED_TRACE("from version " + std::to_string(version));
        scoretest::TempFolder fresh;
        // Each round needs a database of its own, since the round before has left its own at the
        // current version. The fixture's database is not used here.
        std::string start =
            backend == Backend::Sqlite ? fresh.File("scores.sqlite") : scoretest::EmptyPostgres();
        std::int64_t now = Now();
        // The rows name just the five columns of the first schema and go in before any migration
        // runs, so whatever later versions added to a result has to be filled in by the
        // migrations.
        std::string rows =
            "INSERT INTO results (name, country, score, at) VALUES ('Recent', 'Peru', 300, " +
            std::to_string(now - 60) + "), ('Older', 'Chile', 900, " +
            std::to_string(now - 45 * 86400) + "), ('Recent', 'Peru', 100, " +
            std::to_string(now - 50) +
            ");"
            "INSERT INTO checks (p, issued) VALUES ('0123456789abcdef0123456789abcdef', " +
            std::to_string(now - 30) + ");";
        std::string made =
            std::string(backend == Backend::Sqlite ? kFirstSqlite : kFirstPostgres) + rows;
        // The steps are taken in ascending order, which the break relies on: for version 3 it
        // applies those up to 3 and leaves the rest to the new server.
        for (const auto& step : scoreserver::kMigrations) {
            if (step.version > version) break;
            for (std::string_view text : step.Texts(backend == Backend::Postgres))
                made += std::string(text) + ";";
            // The one version row is updated, not added to; the check at the end of the round
            // expects a single row.
            made += "UPDATE korvanta_schema SET version = " + std::to_string(step.version) + ";";
        }
        // The release before players had verified runs.
        if (version == 3)
            made += "UPDATE results SET check_state = 'verified' WHERE name = 'Older';";
        Execute(backend, start, made);

        ServerProcess server(start, {}, fresh.File("server.log"));
        ASSERT_TRUE(server.Ready()) << server.Log();
        auto page = [&](const std::string& filter) {
            return server.Fetch("/cgi/version.pl?prg=Korvanta&show&type=0&format=json" + filter)
                ->body;
        };
        std::string all = page("");
        // Older has 900 and Recent's best is 300, so Older must come first in the page.
        EXPECT_LT(all.find("Older"), all.find("Recent")) << all;
        EXPECT_NE(all.find("\"name\":\"Older\",\"country\":\"Chile\",\"score\":900,"),
                  std::string::npos)
            << all;
        // Results from before recordings: no run, and never a mark.
        size_t noRun = 0;
        // Counts the rows marked "no run". The search goes on one character past the last match,
        // or it would find the same one for ever.
        for (auto at = all.find("\"check\":\"no run\""); at != std::string::npos;
             at = all.find("\"check\":\"no run\"", at + 1))
            ++noRun;
        // The page has two rows, one for each player. From version 3, Older was marked verified
        // before the upgrade and keeps that state, so one is left.
        EXPECT_EQ(noRun, version == 3 ? 1u : 2u) << all;
        EXPECT_EQ(all.find("\"score\":100"), std::string::npos) << "Recent's best alone" << all;
        EXPECT_NE(page("&view=all").find("\"name\":\"Recent\",\"country\":\"Peru\",\"score\":100"),
                  std::string::npos);
        // Older's single verified result gives three rows of verified bests; from the other
        // versions no result is verified and there are none.
        EXPECT_EQ(Number(backend, start, "SELECT count(*) FROM bests WHERE verified = 1"),
                  version == 3 ? 3 : 0)
            << "the verified results' own bests";
        std::string week = page("&period=week");
        EXPECT_NE(week.find("Recent"), std::string::npos) << week;
        EXPECT_EQ(week.find("Older"), std::string::npos) << week;
        // The daily run's board, which no earlier release had.
        EXPECT_NE(page("&daily=today").find("\"verified_only\":true,\"results\":[]}"),
                  std::string::npos);
        std::string chile = page("&country=chile");
        EXPECT_NE(chile.find("Older"), std::string::npos) << chile;
        EXPECT_EQ(chile.find("Recent"), std::string::npos) << chile;
        // The check value the old server issued is still good, and its result is known by
        // it when the game sends it again.
        std::string target = "/cgi/version.pl?hs&prg=Korvanta&inf=" +
                             scores::EncodeText(scores::SubmissionText(
                                 "Upgraded", 5, "0123456789abcdef0123456789abcdef", ""));
        // The same request is sent twice, as a game does that missed the reply. Both answers must
        // be rank 3: Older's 900 and Recent's 300 are ahead, while Recent's 100 does not count
        // because the rank goes by each player's best.
        for (int send = 0; send < 2; ++send) {
            auto sent = server.Fetch(target);
            ASSERT_TRUE(sent);
            EXPECT_EQ(sent->body, "OK|rank=3") << send;
        }
        // Three old results and the new one; the repeated request stored nothing more.
        EXPECT_EQ(Number(backend, start, "SELECT count(*) FROM results"), 4);
        EXPECT_EQ(Number(backend, start, "SELECT max(version) FROM korvanta_schema"),
                  scoreserver::kSchemaVersion);
        EXPECT_EQ(Number(backend, start, "SELECT count(*) FROM korvanta_schema"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, SqliteOperatorTest, testing::Values(Backend::Sqlite),
                         scoretest::BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, OperatorTest,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);

} // namespace
