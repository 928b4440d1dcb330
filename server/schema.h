// The database's schema: version 1 as the first release made it, and the migrations that
// bring any older version up to kSchemaVersion, in the two dialects. A server applies them
// at start, in one transaction; a database of a newer version than it knows is refused.
#pragma once

#include <array>
#include <string_view>

namespace scoreserver {

inline constexpr int kSchemaVersion = 4;
// Every table of the schema, the ones that refer to others first.
inline constexpr const char* kSchemaTables =
    "run_queue, runs, results, checks, korvanta_schema, rate_limits, bans, admin_log";

struct SchemaStep {
    int version; // what the database is at once this step ran
    std::string_view sqlite;
    std::string_view postgres;
    std::string_view both = {}; // the same in either dialect, run after the step's own
};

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
    // Version 4: a fair queue. Each run keeps the frames its header claims (older ones: not
    // known), and each queued run when it is due (milliseconds) and who sent it, by network
    // and by player key; runs are taken by due, and a submitter's next run is due after its
    // latest one queued.
    SchemaStep{4, R"(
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
};

static_assert(kMigrations.back().version == kSchemaVersion);

} // namespace scoreserver
