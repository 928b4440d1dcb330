// The database's schema: version 1 as the first release made it, and the migrations that
// bring any older version up to kSchemaVersion, in the two dialects. A server applies them
// at start, in one transaction; a database of a newer version than it knows is refused.
#pragma once

#include <array>
#include <string_view>

namespace scoreserver {

inline constexpr int kSchemaVersion = 7;
// Every table of the schema, the ones that refer to others first.
inline constexpr const char* kSchemaTables =
    "run_queue, runs, bests, archive_places, archive_periods, daily_attempts, results, checks, "
    "korvanta_schema, rate_limits, bans, admin_log, names, service_key, game_numbers";

struct SchemaStep {
    int version; // what the database is at once this step ran
    std::string_view sqlite;
    std::string_view postgres;
    std::string_view both = {};  // the same in either dialect, run after the step's own
    std::string_view after = {}; // the same, run after that
    // Each dialect's own again, last: what several versions make alike (the triggers that
    // keep each player's best).
    std::string_view sqliteLast = {};
    std::string_view postgresLast = {};

    // The step's texts for one dialect, in the order they run.
    std::array<std::string_view, 4> Texts(bool postgres_) const {
        return {postgres_ ? postgres : sqlite, both, after, postgres_ ? postgresLast : sqliteLast};
    }
};

// Each player's best of every week, month and of all time, among all results and among the
// verified ones, written into an empty `bests` from the results as they stand (the triggers
// keep it so afterwards). A daily game (origin 3) ranks on its day's board only.
inline constexpr std::string_view kFillBests = R"(
INSERT INTO bests (kind, verified, period, player, result_id, score, at, country_key)
SELECT kind, verified, period, player, id, score, at, country_key FROM (
    SELECT k.kind, k.verified,
           CASE k.kind WHEN 0 THEN r.week WHEN 1 THEN r.month ELSE 0 END AS period,
           r.player, r.id, r.score, r.at, r.country_key,
           row_number() OVER (PARTITION BY k.kind, k.verified, r.player,
               CASE k.kind WHEN 0 THEN r.week WHEN 1 THEN r.month ELSE 0 END
               ORDER BY r.score DESC, r.at, r.id) AS place
    FROM results r JOIN (SELECT 0 AS kind, 0 AS verified UNION ALL SELECT 1, 0
        UNION ALL SELECT 2, 0 UNION ALL SELECT 0, 1 UNION ALL SELECT 1, 1
        UNION ALL SELECT 2, 1) k ON k.verified = 0 OR r.check_state = 'verified'
    WHERE r.origin <> 3) ranked
WHERE place = 1;
)";

// The triggers that keep `bests`: each result stored, verified, no longer verified or
// removed puts its player's best of its week, month and all time right. A daily game
// (origin 3) is ranked on its day's board only and never enters them.
inline constexpr std::string_view kBestsSqlite = R"(
CREATE TRIGGER results_best_stored AFTER INSERT ON results WHEN new.origin <> 3 BEGIN
    INSERT INTO bests (kind, verified, period, player, result_id, score, at, country_key)
    SELECT kind, verified, CASE kind WHEN 0 THEN new.week WHEN 1 THEN new.month ELSE 0 END,
           new.player, new.id, new.score, new.at, new.country_key
    FROM best_kinds WHERE verified = 0 OR new.check_state = 'verified'
    ON CONFLICT (kind, verified, period, player) DO UPDATE SET result_id = excluded.result_id,
        score = excluded.score, at = excluded.at, country_key = excluded.country_key
    WHERE (excluded.score, -excluded.at, -excluded.result_id)
          > (bests.score, -bests.at, -bests.result_id);
END;
CREATE TRIGGER results_best_verified AFTER UPDATE OF check_state ON results
WHEN new.origin <> 3 AND new.check_state = 'verified' AND old.check_state <> 'verified' BEGIN
    INSERT INTO bests (kind, verified, period, player, result_id, score, at, country_key)
    SELECT kind, verified, CASE kind WHEN 0 THEN new.week WHEN 1 THEN new.month ELSE 0 END,
           new.player, new.id, new.score, new.at, new.country_key
    FROM best_kinds WHERE verified = 1
    ON CONFLICT (kind, verified, period, player) DO UPDATE SET result_id = excluded.result_id,
        score = excluded.score, at = excluded.at, country_key = excluded.country_key
    WHERE (excluded.score, -excluded.at, -excluded.result_id)
          > (bests.score, -bests.at, -bests.result_id);
END;
CREATE TRIGGER results_best_unverified AFTER UPDATE OF check_state ON results
WHEN old.origin <> 3 AND old.check_state = 'verified' AND new.check_state <> 'verified' BEGIN
    DELETE FROM bests WHERE result_id = old.id AND verified = 1;
    INSERT INTO bests (kind, verified, period, player, result_id, score, at, country_key)
    SELECT k.kind, k.verified, CASE k.kind WHEN 0 THEN old.week WHEN 1 THEN old.month ELSE 0 END,
           r.player, r.id, r.score, r.at, r.country_key
    FROM best_kinds k JOIN results r ON r.id = (
        SELECT x.id FROM results x WHERE x.player = old.player AND x.origin <> 3
            AND x.check_state = 'verified'
            AND (k.kind = 2 OR (k.kind = 0 AND x.week = old.week)
                 OR (k.kind = 1 AND x.month = old.month))
        ORDER BY x.score DESC, x.at, x.id LIMIT 1)
    WHERE k.verified = 1 AND NOT EXISTS (SELECT 1 FROM bests b WHERE b.kind = k.kind
        AND b.verified = 1 AND b.player = old.player
        AND b.period = CASE k.kind WHEN 0 THEN old.week WHEN 1 THEN old.month ELSE 0 END)
    ON CONFLICT (kind, verified, period, player) DO UPDATE SET result_id = excluded.result_id,
        score = excluded.score, at = excluded.at, country_key = excluded.country_key
    WHERE (excluded.score, -excluded.at, -excluded.result_id)
          > (bests.score, -bests.at, -bests.result_id);
END;
CREATE TRIGGER results_best_removed AFTER DELETE ON results WHEN old.origin <> 3 BEGIN
    DELETE FROM bests WHERE result_id = old.id;
    INSERT INTO bests (kind, verified, period, player, result_id, score, at, country_key)
    SELECT k.kind, k.verified, CASE k.kind WHEN 0 THEN old.week WHEN 1 THEN old.month ELSE 0 END,
           r.player, r.id, r.score, r.at, r.country_key
    FROM best_kinds k JOIN results r ON r.id = (
        SELECT x.id FROM results x WHERE x.player = old.player AND x.origin <> 3
            AND (k.verified = 0 OR x.check_state = 'verified')
            AND (k.kind = 2 OR (k.kind = 0 AND x.week = old.week)
                 OR (k.kind = 1 AND x.month = old.month))
        ORDER BY x.score DESC, x.at, x.id LIMIT 1)
    WHERE NOT EXISTS (SELECT 1 FROM bests b WHERE b.kind = k.kind
        AND b.verified = k.verified AND b.player = old.player
        AND b.period = CASE k.kind WHEN 0 THEN old.week WHEN 1 THEN old.month ELSE 0 END)
    ON CONFLICT (kind, verified, period, player) DO UPDATE SET result_id = excluded.result_id,
        score = excluded.score, at = excluded.at, country_key = excluded.country_key
    WHERE (excluded.score, -excluded.at, -excluded.result_id)
          > (bests.score, -bests.at, -bests.result_id);
END;
)";

inline constexpr std::string_view kBestsPostgres = R"(
CREATE OR REPLACE FUNCTION korvanta_bests() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    changed results%ROWTYPE;
BEGIN
    IF TG_OP = 'DELETE' THEN changed := OLD; ELSE changed := NEW; END IF;
    IF changed.origin = 3 THEN RETURN NULL; END IF;
    IF TG_OP = 'INSERT' OR (NEW.check_state = 'verified' AND OLD.check_state <> 'verified') THEN
        INSERT INTO bests (kind, verified, period, player, result_id, score, at, country_key)
        SELECT k.kind, k.verified,
               CASE k.kind WHEN 0 THEN changed.week WHEN 1 THEN changed.month ELSE 0 END,
               changed.player, changed.id, changed.score, changed.at, changed.country_key
        FROM (VALUES (0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (2, 1)) AS k (kind, verified)
        WHERE CASE WHEN TG_OP = 'INSERT' THEN k.verified = 0 OR changed.check_state = 'verified'
                   ELSE k.verified = 1 END
        ON CONFLICT (kind, verified, period, player) DO UPDATE SET
            result_id = EXCLUDED.result_id, score = EXCLUDED.score, at = EXCLUDED.at,
            country_key = EXCLUDED.country_key
        WHERE (EXCLUDED.score, -EXCLUDED.at, -EXCLUDED.result_id)
              > (bests.score, -bests.at, -bests.result_id);
    ELSIF TG_OP = 'DELETE' OR (OLD.check_state = 'verified' AND NEW.check_state <> 'verified') THEN
        DELETE FROM bests WHERE result_id = OLD.id AND (TG_OP = 'DELETE' OR verified = 1);
        INSERT INTO bests (kind, verified, period, player, result_id, score, at, country_key)
        SELECT k.kind, k.verified,
               CASE k.kind WHEN 0 THEN OLD.week WHEN 1 THEN OLD.month ELSE 0 END,
               r.player, r.id, r.score, r.at, r.country_key
        FROM (VALUES (0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (2, 1)) AS k (kind, verified)
        JOIN results r ON r.id = (
            SELECT x.id FROM results x WHERE x.player = OLD.player AND x.origin <> 3
                AND (k.verified = 0 OR x.check_state = 'verified')
                AND (k.kind = 2 OR (k.kind = 0 AND x.week = OLD.week)
                     OR (k.kind = 1 AND x.month = OLD.month))
            ORDER BY x.score DESC, x.at, x.id LIMIT 1)
        WHERE (TG_OP = 'DELETE' OR k.verified = 1) AND NOT EXISTS (SELECT 1 FROM bests b
            WHERE b.kind = k.kind AND b.verified = k.verified AND b.player = OLD.player
            AND b.period = CASE k.kind WHEN 0 THEN OLD.week WHEN 1 THEN OLD.month ELSE 0 END)
        ON CONFLICT (kind, verified, period, player) DO UPDATE SET
            result_id = EXCLUDED.result_id, score = EXCLUDED.score, at = EXCLUDED.at,
            country_key = EXCLUDED.country_key
        WHERE (EXCLUDED.score, -EXCLUDED.at, -EXCLUDED.result_id)
              > (bests.score, -bests.at, -bests.result_id);
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER results_bests AFTER INSERT OR DELETE OR UPDATE OF check_state ON results
    FOR EACH ROW EXECUTE FUNCTION korvanta_bests();
)";

// Version 1 (IF NOT EXISTS throughout, so it also runs on a database that has it).
inline constexpr SchemaStep kBaseSchema = {1, R"(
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
)",
                                           R"(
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
)"};

// Version 2: the week, month and lower-case country of every result, so that each filter of
// the page reads one index in rank order; check values carry their network (for quotas);
// bans and the operator's log. PostgreSQL also keeps the shared rate limits, and its check
// values live in unlogged tables (fast; a crash of the database forgets open ones only).
inline constexpr std::array kMigrations = {
    SchemaStep{2, R"(
ALTER TABLE results ADD COLUMN week BIGINT NOT NULL DEFAULT 0;
ALTER TABLE results ADD COLUMN month BIGINT NOT NULL DEFAULT 0;
ALTER TABLE results ADD COLUMN country_key TEXT NOT NULL DEFAULT '';
UPDATE results SET
    week = CAST(strftime('%s', date(at, 'unixepoch', 'weekday 0', '-6 days')) AS INTEGER),
    month = CAST(strftime('%s', date(at, 'unixepoch', 'start of month')) AS INTEGER),
    country_key = lower(country);
CREATE INDEX results_week ON results (week, score DESC, at, id);
CREATE INDEX results_month ON results (month, score DESC, at, id);
CREATE INDEX results_country ON results (country_key, score DESC, at, id);
CREATE INDEX results_country_week ON results (country_key, week, score DESC, at, id);
CREATE INDEX results_country_month ON results (country_key, month, score DESC, at, id);
CREATE INDEX results_at ON results (at);
ALTER TABLE checks ADD COLUMN network TEXT NOT NULL DEFAULT '';
CREATE TABLE bans (
    kind TEXT NOT NULL,
    value TEXT NOT NULL,
    at BIGINT NOT NULL,
    PRIMARY KEY (kind, value));
CREATE TABLE admin_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    at BIGINT NOT NULL,
    action TEXT NOT NULL);
)",
               R"(
ALTER TABLE results ADD COLUMN week BIGINT NOT NULL DEFAULT 0,
    ADD COLUMN month BIGINT NOT NULL DEFAULT 0,
    ADD COLUMN country_key TEXT NOT NULL DEFAULT '';
UPDATE results SET
    week = extract(epoch FROM date_trunc('week', to_timestamp(at) AT TIME ZONE 'UTC'))::bigint,
    month = extract(epoch FROM date_trunc('month', to_timestamp(at) AT TIME ZONE 'UTC'))::bigint,
    country_key = lower(country);
CREATE INDEX results_week ON results (week, score DESC, at, id);
CREATE INDEX results_month ON results (month, score DESC, at, id);
CREATE INDEX results_country ON results (country_key, score DESC, at, id);
CREATE INDEX results_country_week ON results (country_key, week, score DESC, at, id);
CREATE INDEX results_country_month ON results (country_key, month, score DESC, at, id);
CREATE INDEX results_at ON results (at);
ALTER TABLE checks ADD COLUMN network TEXT NOT NULL DEFAULT '';
ALTER TABLE checks SET UNLOGGED;
CREATE INDEX checks_network ON checks (network, issued);
CREATE UNLOGGED TABLE rate_limits (
    kind TEXT NOT NULL,
    key TEXT NOT NULL,
    window_start BIGINT NOT NULL,
    count INTEGER NOT NULL,
    blocked_until BIGINT NOT NULL,
    PRIMARY KEY (kind, key));
CREATE INDEX rate_limits_window ON rate_limits (window_start);
CREATE TABLE bans (
    kind TEXT NOT NULL,
    value TEXT NOT NULL,
    at BIGINT NOT NULL,
    PRIMARY KEY (kind, value));
CREATE TABLE admin_log (
    id BIGSERIAL PRIMARY KEY,
    at BIGINT NOT NULL,
    action TEXT NOT NULL);
)"},
    // Version 3: verified runs. A result keeps the hash of the check value it spent (a
    // submission sent again is known by it) and the state of its run; the recordings (they
    // come compressed: PostgreSQL does not try again) and the queue the verifiers take them
    // from. The verified results have indexes of their own for the page that shows only
    // them (the same text in both dialects). A result's run and queue entry go with it.
    SchemaStep{3, R"(
ALTER TABLE results ADD COLUMN check_hash TEXT;
ALTER TABLE results ADD COLUMN check_state TEXT NOT NULL DEFAULT 'no run';
CREATE TABLE runs (
    result_id INTEGER PRIMARY KEY,
    recording BLOB NOT NULL,
    digest TEXT NOT NULL,
    uploaded BIGINT NOT NULL,
    verdict TEXT NOT NULL DEFAULT '',
    checked BIGINT NOT NULL DEFAULT 0,
    verifications INTEGER NOT NULL DEFAULT 0);
CREATE TABLE run_queue (
    result_id INTEGER PRIMARY KEY,
    queued BIGINT NOT NULL,
    tries INTEGER NOT NULL DEFAULT 0);
CREATE INDEX run_queue_order ON run_queue (queued, result_id);
CREATE TRIGGER results_removed AFTER DELETE ON results BEGIN
    DELETE FROM runs WHERE result_id = old.id;
    DELETE FROM run_queue WHERE result_id = old.id;
END;
)",
               R"(
ALTER TABLE results ADD COLUMN check_hash TEXT,
    ADD COLUMN check_state TEXT NOT NULL DEFAULT 'no run';
CREATE TABLE runs (
    result_id BIGINT PRIMARY KEY REFERENCES results (id) ON DELETE CASCADE,
    recording BYTEA NOT NULL,
    digest TEXT NOT NULL,
    uploaded BIGINT NOT NULL,
    verdict TEXT NOT NULL DEFAULT '',
    checked BIGINT NOT NULL DEFAULT 0,
    verifications INTEGER NOT NULL DEFAULT 0);
ALTER TABLE runs ALTER COLUMN recording SET STORAGE EXTERNAL;
CREATE TABLE run_queue (
    result_id BIGINT PRIMARY KEY REFERENCES results (id) ON DELETE CASCADE,
    queued BIGINT NOT NULL,
    tries INTEGER NOT NULL DEFAULT 0);
CREATE INDEX run_queue_order ON run_queue (queued, result_id);
)",
               R"(
CREATE UNIQUE INDEX results_check_hash ON results (check_hash);
CREATE INDEX results_verified ON results (score DESC, at, id)
    WHERE check_state = 'verified';
CREATE INDEX results_verified_week ON results (week, score DESC, at, id)
    WHERE check_state = 'verified';
CREATE INDEX results_verified_month ON results (month, score DESC, at, id)
    WHERE check_state = 'verified';
CREATE INDEX results_verified_country ON results (country_key, score DESC, at, id)
    WHERE check_state = 'verified';
CREATE INDEX results_verified_country_week ON results (country_key, week, score DESC, at, id)
    WHERE check_state = 'verified';
CREATE INDEX results_verified_country_month ON results (country_key, month, score DESC, at, id)
    WHERE check_state = 'verified';
)"},
    // Version 4: runs that belong to their players. A result keeps its player (the public
    // key, or for one sent without a key "name:" and its name in lower case), where its game
    // came from (0 none, 1 a number this service issued, 2 one the game drew offline), the
    // game number, when it was issued, the service's signature of it and the digest of the
    // recording the submission named; a game of a player ranks once. A name belongs to the
    // first key that stored a result under it. Each player's best of every week, month and
    // of all time, among all results and among the verified ones, is kept in `bests` by
    // triggers on `results`, so that the page of each player's best reads one index too.
    // The service's public key (several processes on one database share one signing key)
    // and the next block of game numbers.
    SchemaStep{4, R"(
ALTER TABLE results ADD COLUMN player TEXT NOT NULL DEFAULT '';
ALTER TABLE results ADD COLUMN origin INTEGER NOT NULL DEFAULT 0;
ALTER TABLE results ADD COLUMN game BIGINT;
ALTER TABLE results ADD COLUMN issued BIGINT;
ALTER TABLE results ADD COLUMN game_signature TEXT;
ALTER TABLE results ADD COLUMN digest TEXT;
CREATE VIEW best_kinds (kind, verified) AS VALUES (0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (2, 1);
)",
               R"(
ALTER TABLE results ADD COLUMN player TEXT NOT NULL DEFAULT '',
    ADD COLUMN origin INTEGER NOT NULL DEFAULT 0,
    ADD COLUMN game BIGINT,
    ADD COLUMN issued BIGINT,
    ADD COLUMN game_signature TEXT,
    ADD COLUMN digest TEXT;
)",
               R"(
UPDATE results SET player = 'name:' || lower(name);
CREATE INDEX results_player ON results (player, score DESC, at, id);
CREATE INDEX results_player_verified ON results (player, score DESC, at, id)
    WHERE check_state = 'verified';
CREATE UNIQUE INDEX results_game ON results (player, game) WHERE origin <> 0;
CREATE TABLE names (
    name_key TEXT PRIMARY KEY,
    pk TEXT NOT NULL,
    at BIGINT NOT NULL);
CREATE TABLE bests (
    kind INTEGER NOT NULL,
    verified INTEGER NOT NULL,
    period BIGINT NOT NULL,
    player TEXT NOT NULL,
    result_id BIGINT NOT NULL,
    score BIGINT NOT NULL,
    at BIGINT NOT NULL,
    country_key TEXT NOT NULL,
    PRIMARY KEY (kind, verified, period, player));
CREATE INDEX bests_rank ON bests (kind, verified, period, score DESC, at, result_id);
CREATE INDEX bests_country ON bests (kind, verified, country_key, period, score DESC, at,
    result_id);
CREATE INDEX bests_result ON bests (result_id);
CREATE INDEX runs_digest ON runs (digest);
CREATE TABLE service_key (one INTEGER PRIMARY KEY CHECK (one = 1), public_key TEXT NOT NULL);
CREATE TABLE game_numbers (next BIGINT NOT NULL);
INSERT INTO game_numbers (next) VALUES (1);
)",
               kFillBests, kBestsSqlite, kBestsPostgres},
    // Version 5: a fair queue. Each run keeps the frames its header claims (older ones: not
    // known), and each queued run when it is due (milliseconds) and who sent it, by network
    // and by player (the result's); runs are taken by due, and a submitter's next run is due
    // after its latest one queued.
    SchemaStep{5, R"(
ALTER TABLE runs ADD COLUMN frames BIGINT;
ALTER TABLE run_queue ADD COLUMN due BIGINT NOT NULL DEFAULT 0;
ALTER TABLE run_queue ADD COLUMN network TEXT NOT NULL DEFAULT '';
ALTER TABLE run_queue ADD COLUMN player TEXT NOT NULL DEFAULT '';
)",
               R"(
ALTER TABLE runs ADD COLUMN frames BIGINT;
ALTER TABLE run_queue ADD COLUMN due BIGINT NOT NULL DEFAULT 0,
    ADD COLUMN network TEXT NOT NULL DEFAULT '',
    ADD COLUMN player TEXT NOT NULL DEFAULT '';
)",
               R"(
UPDATE run_queue SET due = queued * 1000;
DROP INDEX run_queue_order;
CREATE INDEX run_queue_due ON run_queue (due, result_id);
CREATE INDEX run_queue_network ON run_queue (network, due);
CREATE INDEX run_queue_player ON run_queue (player, due);
)"},
    // Version 6: the daily run and the archives of closed periods (docs/daily.md). A result
    // of a daily game (origin 3) keeps its day (the day's start), the day's seed and whether
    // it is its key's ranked attempt of the day; the service records the first daily number
    // of each key each day. Daily games rank on their day's board only: the triggers of each
    // player's best leave them out, and the indexes of every other table are of the other
    // results alone, so that no number of daily results slows them. Each closed period kept
    // as an archive: when it was kept, and the results of its first places (each player's
    // best, among all results and among the verified ones; a day's, the day's board).
    SchemaStep{6,
               R"(
ALTER TABLE results ADD COLUMN day BIGINT;
ALTER TABLE results ADD COLUMN daily_seed BIGINT;
ALTER TABLE results ADD COLUMN ranked INTEGER NOT NULL DEFAULT 0;
DROP TRIGGER results_best_stored;
DROP TRIGGER results_best_verified;
DROP TRIGGER results_best_unverified;
DROP TRIGGER results_best_removed;
)",
               R"(
ALTER TABLE results ADD COLUMN day BIGINT,
    ADD COLUMN daily_seed BIGINT,
    ADD COLUMN ranked INTEGER NOT NULL DEFAULT 0;
DROP TRIGGER results_bests ON results;
)",
               R"(
DROP INDEX results_rank;
DROP INDEX results_week;
DROP INDEX results_month;
DROP INDEX results_country;
DROP INDEX results_country_week;
DROP INDEX results_country_month;
DROP INDEX results_verified;
DROP INDEX results_verified_week;
DROP INDEX results_verified_month;
DROP INDEX results_verified_country;
DROP INDEX results_verified_country_week;
DROP INDEX results_verified_country_month;
CREATE INDEX results_rank ON results (score DESC, at, id) WHERE origin <> 3;
CREATE INDEX results_week ON results (week, score DESC, at, id) WHERE origin <> 3;
CREATE INDEX results_month ON results (month, score DESC, at, id) WHERE origin <> 3;
CREATE INDEX results_country ON results (country_key, score DESC, at, id) WHERE origin <> 3;
CREATE INDEX results_country_week ON results (country_key, week, score DESC, at, id)
    WHERE origin <> 3;
CREATE INDEX results_country_month ON results (country_key, month, score DESC, at, id)
    WHERE origin <> 3;
CREATE INDEX results_verified ON results (score DESC, at, id)
    WHERE check_state = 'verified' AND origin <> 3;
CREATE INDEX results_verified_week ON results (week, score DESC, at, id)
    WHERE check_state = 'verified' AND origin <> 3;
CREATE INDEX results_verified_month ON results (month, score DESC, at, id)
    WHERE check_state = 'verified' AND origin <> 3;
CREATE INDEX results_verified_country ON results (country_key, score DESC, at, id)
    WHERE check_state = 'verified' AND origin <> 3;
CREATE INDEX results_verified_country_week ON results (country_key, week, score DESC, at, id)
    WHERE check_state = 'verified' AND origin <> 3;
CREATE INDEX results_verified_country_month ON results (country_key, month, score DESC, at, id)
    WHERE check_state = 'verified' AND origin <> 3;
CREATE INDEX results_daily ON results (day, score DESC, at, id)
    WHERE origin = 3 AND ranked = 1 AND check_state = 'verified';
CREATE TABLE daily_attempts (
    day BIGINT NOT NULL,
    pk TEXT NOT NULL,
    game BIGINT NOT NULL,
    PRIMARY KEY (day, pk));
CREATE TABLE archive_periods (
    kind INTEGER NOT NULL,
    start BIGINT NOT NULL,
    kept BIGINT NOT NULL,
    PRIMARY KEY (kind, start));
CREATE TABLE archive_places (
    kind INTEGER NOT NULL,
    start BIGINT NOT NULL,
    verified INTEGER NOT NULL,
    place INTEGER NOT NULL,
    result_id BIGINT NOT NULL,
    PRIMARY KEY (kind, start, verified, place));
CREATE INDEX archive_places_result ON archive_places (result_id);
)",
               {},
               kBestsSqlite,
               kBestsPostgres},
    // Version 7: the runs judged lately, found by when: the verifiers' pace the queue's room
    // is measured by.
    SchemaStep{7, "", "", "CREATE INDEX runs_checked ON runs (checked);\n"},
};

static_assert(kMigrations.back().version == kSchemaVersion);

} // namespace scoreserver
