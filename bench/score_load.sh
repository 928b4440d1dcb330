#!/bin/bash
# Ten minutes (or SECONDS) of mixed load on korvanta-scores with the attacks running, and its
# resident memory sampled every ten seconds: honest players of older games checking and
# submitting without a key, world pages and JSON for ever new countries, slowloris and idle
# keep-alive connections, header floods, range requests, check floods from many networks,
# forged log lines, and players uploading the recordings of their runs for the verifiers:
# players of keys of their own (bench/players.py), each sending a signed result of a game the
# real game played headless beforehand on a number the service issued (the load starts a
# game's played time after the numbers' issue, as the service asks). Every client is on this
# machine's loopback address; the players' own addresses travel in X-Forwarded-For through
# the trusted loopback proxy. Not part of CI. Needs Python's cryptography (Debian's
# python3-cryptography).
#   bench/score_load.sh BUILD_DIR [SECONDS]   (PostgreSQL when KORVANTA_TEST_PG_URL is set)
set -euo pipefail
build=$(realpath "${1:?usage: score_load.sh BUILD_DIR [SECONDS]}")
seconds=${2:-600}
work=$(mktemp -d /tmp/korvanta-load.XXXXXX)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
db=${KORVANTA_TEST_PG_URL:-$work/scores.sqlite}
key=()
case "$db" in postgres*) key=(--signing-key "$work/signing.key") ;; esac
# Below the ephemeral ports, which the load's own client connections take.
port=$((20000 + RANDOM % 12000))
[ -x "$build/korvanta" ] || echo "score_load: no game in $build, so no recordings are uploaded" >&2
# KORVANTA_LOAD_WRAPPER runs the server under a tool (say, heaptrack); the memory sampled is
# then the tool's.
${KORVANTA_LOAD_WRAPPER:-} "$build/korvanta-scores" --listen "127.0.0.1:$port" --db "$db" --trusted-proxy 127.0.0.1/32 \
    --rate-limit 30 "${key[@]}" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
    curl -s -m 1 -o /dev/null "http://127.0.0.1:$port/health" && break
    sleep 0.1
done
echo "score_load: korvanta-scores (pid $server_pid) on port $port, ${db%%\?*}" >&2
/usr/bin/python3 - "$port" "$seconds" "$server_pid" "$build" "$(dirname "$(realpath "$0")")" <<'PY'
import os, random, socket, string, sys, threading, time, urllib.request

port, seconds, pid, build = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
sys.path.insert(0, sys.argv[5])
import players
root = f"http://127.0.0.1:{port}"
base = root + "/cgi/version.pl"
counts = {}
lock = threading.Lock()

def count(kind):
    with lock:
        counts[kind] = counts.get(kind, 0) + 1

def get(url, xff=None, headers=None, data=None):
    request = urllib.request.Request(url, headers=headers or {}, data=data)
    if xff: request.add_header("X-Forwarded-For", xff)
    try:
        with urllib.request.urlopen(request, timeout=10) as reply:
            return reply.status, reply.read().decode("utf-8", "replace")
    except urllib.error.HTTPError as error:
        return error.code, ""
    except Exception:
        return 0, ""

# The uploaders' games, about four a second for the whole load, each of a player of its own,
# played ahead: a minute each.
games = []
if os.access(os.path.join(build, "korvanta"), os.X_OK):
    for i in range(seconds * 4 + 100):
        person = players.Player(players.letters_name(i, "Run"))
        status, body = get(root + person.game_target(),
                           f"198.19.{random.randrange(256)}.{random.randrange(1, 255)}")
        if status != 200:
            sys.exit(f"score_load: no game number for a player ({status})")
        games.append(players.Game(person, body))
    missing = players.record(build, games, 4000)
    games = [game for game in games if game.recording is not None]
    wait = max([game.ready_at() for game in games] + [time.time()]) - time.time()
    print(f"score_load: {len(games)} games played ahead ({missing} left no recording of their "
          f"number); the load starts in {wait:.0f} s", file=sys.stderr, flush=True)
    time.sleep(max(0, wait))
end = time.time() + seconds

def player():
    while time.time() < end:
        xff = f"198.18.{random.randrange(256)}.{random.randrange(1, 255)}"
        status, body = get(base + "?version&prg=Korvanta", xff)
        if status == 200:
            p = body.split("|")[4]
            name = "".join(random.choice(string.ascii_letters) for _ in range(8))
            text = f"type=0|name={name}|score={random.randrange(10**6)}|key=K|p={p}|add=Peru|z="
            text += "0" * (-len(text) % 5)
            status, body = get(base + "?hs&prg=Korvanta&inf=" + players.encode(text), xff)
            count("submit %d" % status)
        time.sleep(0.01)

def uploader():
    # About four a second, as many players as that ending their games.
    for game in games:
        if time.time() >= end:
            break
        xff = f"198.19.{random.randrange(256)}.{random.randrange(1, 255)}"
        status, body = get(base + "?version&prg=Korvanta", xff)
        if status != 200:
            continue
        p = players.check_value(body)
        status, _ = get(root + game.submission_target(p, "Chile"), xff)
        if status == 200:
            status, _ = get(root + players.upload_target(p), xff, data=game.recording,
                            headers={"Content-Type": "application/octet-stream"})
            count("upload %d" % status)
        else:
            count("signed submit %d" % status)
        time.sleep(0.25)
    else:
        if games:
            count("uploader out of games")

def viewer():
    while time.time() < end:
        country = "".join(random.choice(string.ascii_letters) for _ in range(6))
        extra = random.choice(["", "&format=json", "&period=week", "&period=month"])
        status, _ = get(base + f"?prg=Korvanta&show&type=0&country={country}{extra}")
        count("page %d" % status)

def raw(data, hold=0.0, source="127.0.0.1"):
    s = socket.socket()
    s.settimeout(5)
    try:
        s.bind((source, 0))
        s.connect(("127.0.0.1", port))
        s.sendall(data)
        if hold: time.sleep(hold)
        s.recv(65536)
    except Exception:
        pass
    finally:
        s.close()

def slowloris(index):
    source = f"127.9.{index // 250}.{index % 250 + 1}"
    while time.time() < end:
        s = socket.socket()
        try:
            s.bind((source, 0))
            s.connect(("127.0.0.1", port))
            s.sendall(b"GET /cgi/version.pl?version&prg=Korvanta HTTP/1.1\r\nHost: x\r\n")
            for _ in range(30):
                if time.time() > end: break
                time.sleep(1)
                s.sendall(b"X-a: b\r\n")
        except Exception:
            pass
        finally:
            s.close()
        count("slowloris")

def idle(index):
    while time.time() < end:
        raw(b"GET /health HTTP/1.1\r\nHost: x\r\n\r\n", hold=12, source=f"127.8.0.{index + 1}")
        count("idle")

def hostile():
    while time.time() < end:
        kind = random.randrange(4)
        if kind == 0:
            raw(b"GET / HTTP/1.1\r\n" + b"X-Flood: " + b"a" * (1 << 20) + b"\r\n")
            count("header flood")
        elif kind == 1:
            get(base + "?prg=Korvanta&show&type=0", headers={"Range": "bytes=0-" + ",0-" * 2600})
            count("range")
        elif kind == 2:
            raw(b"GET /x%0A2027-01-01T00:00:00.000Z%20192.0.2.1%20GET%20/cgi/version.pl?hs%20200 HTTP/1.1\r\nHost: x\r\n\r\n")
            count("forged log")
        else:
            network = random.randrange(4000)
            get(base + "?version&prg=Korvanta", f"10.{network // 250}.{network % 250}.{random.randrange(1, 255)}")
            count("check flood")

def resident():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"): return int(line.split()[1])
    return -1

threads = [threading.Thread(target=player) for _ in range(4)]
threads += [threading.Thread(target=viewer) for _ in range(2)]
threads += [threading.Thread(target=slowloris, args=(i,)) for i in range(40)]
threads += [threading.Thread(target=idle, args=(i,)) for i in range(40)]
threads += [threading.Thread(target=hostile) for _ in range(3)]
threads += [threading.Thread(target=uploader)]
for t in threads: t.daemon = True; t.start()
start = time.time()
print("seconds resident_KiB")
while time.time() < end:
    print(f"{time.time() - start:7.0f} {resident()}", flush=True)
    time.sleep(min(10, max(0, end - time.time())))
print(f"{time.time() - start:7.0f} {resident()}", flush=True)
for t in threads: t.join(timeout=40)
print("requests:", ", ".join(f"{k} {v}" for k, v in sorted(counts.items())), flush=True)
PY
# The verdicts on the recordings uploaded; any refusal is a fault of the load's games.
judged() { grep -Ec " run [0-9]+ $1 \\(" "$work/server.log" || true; }
echo "runs judged by the server's verifiers: $(judged verified) verified, $(judged refused) refused"
grep -E " run [0-9]+ refused \\(" "$work/server.log" | head -n 3 >&2 || true
tail -n 3 "$work/server.log" >&2
