#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL cluster: initdb into a temporary folder, a
# server on a free loopback port, KORVANTA_TEST_PG_URL pointing at it, and everything
# stopped and removed afterwards, whatever the command does.
#   bash scripts/throwaway-postgres.sh ctest --output-on-failure
set -euo pipefail
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "throwaway-postgres: Debian's postgresql package is missing"; exit 1; }

dir=$(mktemp -d /tmp/korvanta-pg-XXXXXX)
# PostgreSQL refuses to run as root: the cluster then belongs to the postgres user.
as=()
if [ "$(id -u)" -eq 0 ]; then
  as=(runuser -u postgres --)
  chown postgres "$dir"
fi
stop() {
  "${as[@]}" "$pgbin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT

"${as[@]}" "$pgbin/initdb" --no-sync -D "$dir/data" -U korvanta --auth=trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 \
  || { cat "$dir/initdb.log"; exit 1; }
durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
[ "${KORVANTA_PG_DURABLE:-}" = 1 ] && durability=""
started=
for attempt in 1 2 3 4 5; do
  port=$(( 20000 + RANDOM % 30000 ))
  # Only the loopback address, no Unix socket outside our folder, no fsync: it is thrown away.
  # KORVANTA_PG_DURABLE=1 keeps PostgreSQL's own flushes, for benchmarks of durable writes.
  if "${as[@]}" "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 20 \
      -o "-h 127.0.0.1 -p $port -k $dir $durability" \
      start >/dev/null 2>&1; then
    started=1
    break
  fi
done
[ -n "$started" ] || { echo "throwaway-postgres: the server did not start"; cat "$dir/server.log"; exit 1; }

export KORVANTA_TEST_PG_URL="postgresql://korvanta@127.0.0.1:$port/postgres"
echo "throwaway-postgres: $KORVANTA_TEST_PG_URL"
"$@"
