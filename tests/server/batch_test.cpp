// Submissions committed together, on each database: while the database's writes are held,
// the submissions sent meanwhile line up into one batch, and a bad one among them fails
// alone, with its reason, its check value still good; the others are stored. On PostgreSQL
// the same when the failure comes only at the commit, which fails the whole transaction.
#include "server_fixture.h"
#include "test_sql.h"

#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using scoretest::Backend;
using namespace std::chrono_literals;

// A transaction of the test's own that holds every write to the results until Release.
class WriteHold {
  public:
    WriteHold(Backend backend, const std::string& db) : backend_(backend) {
        if (backend == Backend::Sqlite) {
            sqlite3_open(db.c_str(), &sqlite_);
            EXPECT_EQ(sqlite3_exec(sqlite_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        } else {
            pg_ = PQconnectdb(db.c_str());
            PQclear(PQexec(pg_, "BEGIN"));
            PGresult* locked = PQexec(pg_, "LOCK TABLE results IN SHARE MODE");
            EXPECT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQerrorMessage(pg_);
            PQclear(locked);
        }
    }
    ~WriteHold() { Release(); }
    void Release() {
        if (sqlite_) sqlite3_exec(sqlite_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(sqlite_);
        sqlite_ = nullptr;
        if (pg_) PQclear(PQexec(pg_, "COMMIT"));
        PQfinish(pg_);
        pg_ = nullptr;
    }

  private:
    Backend backend_;
    sqlite3* sqlite_ = nullptr;
    PGconn* pg_ = nullptr;
};

class BatchTest : public scoretest::OnEachDatabase {
  protected:
    void SetUp() override {
        OnEachDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        scoreserver::StorageSettings settings;
        settings.connections = 4;
        // One writer: the batch held is the only one, and everyone else lines up behind it.
        settings.writers = 1;
        storage = scoreserver::OpenStorage(database.Location(), settings);
    }

    static constexpr int kSent = 16;
    struct Sent {
        std::vector<scoreserver::SpendOutcome> outcomes =
            std::vector<scoreserver::SpendOutcome>(kSent);
        std::vector<std::string> errors = std::vector<std::string>(kSent);
    };

    // Sixteen submissions sent while the writes are held, the eighth under `bad`; `whileHeld`
    // runs once they wait in their batch.
    Sent SendWhileHeld(const std::string& bad, const std::function<void()>& whileHeld = {}) {
        for (int i = 0; i < kSent; ++i)
            storage->IssueCheck({"p" + std::to_string(i), "net", 1000, 0, 1000});
        Sent sent;
        WriteHold hold(GetParam(), database.Location());
        std::vector<std::thread> threads;
        for (int i = 0; i < kSent; ++i)
            threads.emplace_back([&, i] {
                std::string name = i == 7 ? bad : "Good" + std::string(1, char('a' + i));
                try {
                    sent.outcomes[i] = storage->SpendCheckAndStore("p" + std::to_string(i), 0,
                                                                   {name, "Peru", 100 + i, 1000});
                } catch (const scoreserver::StorageError& error) {
                    sent.errors[i] = error.what();
                }
            });
        std::this_thread::sleep_for(300ms);
        if (whileHeld) whileHeld();
        hold.Release();
        for (auto& thread : threads) thread.join();
        return sent;
    }

    // The one under `bad` fails with `reason`, the others are stored, and its check value
    // stores it under a good name.
    void OneBadAmongMany(const std::string& bad, const std::string& reason) {
        Sent sent = SendWhileHeld(bad);
        for (int i = 0; i < kSent; ++i) {
            if (i == 7) {
                EXPECT_FALSE(sent.outcomes[i].stored);
                EXPECT_NE(sent.errors[i].find(reason), std::string::npos) << sent.errors[i];
            } else {
                EXPECT_TRUE(sent.outcomes[i].stored) << i << ": " << sent.errors[i];
            }
        }
        EXPECT_EQ(storage->ResultCount(), kSent - 1);
        EXPECT_TRUE(storage->SpendCheckAndStore("p7", 0, {"Mended", "Peru", 107, 1000}).stored);
    }

    std::unique_ptr<scoreserver::Storage> storage;
};

TEST_P(BatchTest, ABadSubmissionFailsAloneAndTheRestOfItsBatchIsStored) {
    scoretest::Execute(
        GetParam(), database.Location(),
        GetParam() == Backend::Sqlite
            ? "CREATE TRIGGER poison BEFORE INSERT ON results WHEN new.name = 'Poison'"
              " BEGIN SELECT RAISE(ABORT, 'poisoned'); END"
            : "CREATE OR REPLACE FUNCTION korvanta_test_poison() RETURNS trigger LANGUAGE plpgsql"
              " AS $$ BEGIN IF NEW.name = 'Poison' THEN RAISE EXCEPTION 'poisoned'; END IF;"
              " RETURN NEW; END $$;"
              " CREATE TRIGGER poison BEFORE INSERT ON results FOR EACH ROW"
              " EXECUTE FUNCTION korvanta_test_poison()");
    OneBadAmongMany("Poison", "poisoned");
}

class PostgresBatchTest : public BatchTest {};

TEST_P(PostgresBatchTest, ACommitThatFailsIsTriedAgainOneSubmissionAtATime) {
    scoretest::Execute(
        GetParam(), database.Location(),
        "CREATE OR REPLACE FUNCTION korvanta_test_late() RETURNS trigger LANGUAGE plpgsql"
        " AS $$ BEGIN IF NEW.name = 'Late' THEN RAISE EXCEPTION 'poisoned at commit'; END IF;"
        " RETURN NULL; END $$;"
        " CREATE CONSTRAINT TRIGGER late AFTER INSERT ON results DEFERRABLE INITIALLY DEFERRED"
        " FOR EACH ROW EXECUTE FUNCTION korvanta_test_late()");
    OneBadAmongMany("Late", "poisoned at commit");
}

// The writer's connection closed under a batch waiting on its commit (an operator's kill, a
// restart of the database's side): the batch cannot have committed, so each submission runs
// again on a new connection, and each is stored exactly once.
TEST_P(PostgresBatchTest, ABatchWhoseConnectionIsLostIsSentAgainOnANewOne) {
    Sent sent = SendWhileHeld("Goodh", [&] {
        EXPECT_EQ(scoretest::Number(GetParam(), database.Location(),
                                    "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                    " WHERE wait_event_type = 'Lock' AND pid <> pg_backend_pid()"),
                  1)
            << "the one writer, waiting with its batch";
    });
    for (int i = 0; i < kSent; ++i)
        EXPECT_TRUE(sent.outcomes[i].stored) << i << ": " << sent.errors[i];
    EXPECT_EQ(storage->ResultCount(), kSent);
}

INSTANTIATE_TEST_SUITE_P(Backends, BatchTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         scoretest::BackendName);
INSTANTIATE_TEST_SUITE_P(Postgres, PostgresBatchTest, testing::Values(Backend::Postgres),
                         scoretest::BackendName);

} // namespace
