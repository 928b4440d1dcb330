#!/bin/bash
# Ten minutes (or SECONDS) of mixed load on korvanta-scores with the attacks running, and its
# resident memory sampled every ten seconds: honest players checking and submitting, world
# pages and JSON for ever new countries, slowloris and idle keep-alive connections, header
# floods, range requests, check floods from many networks, forged log lines, and players
# uploading the recordings of their runs for the verifiers (real ones, made by the game
# beforehand with bench/make_recordings.sh). Every client
# is on this machine's loopback address; the players' own addresses travel in
# X-Forwarded-For through the trusted loopback proxy. Not part of CI.
#   bench/score_load.sh BUILD_DIR [SECONDS]   (PostgreSQL when KORVANTA_TEST_PG_URL is set)
set -euo pipefail
build=${1:?usage: score_load.sh BUILD_DIR [SECONDS]}
seconds=${2:-600}
work=$(mktemp -d /tmp/korvanta-load.XXXXXX)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
db=${KORVANTA_TEST_PG_URL:-$work/scores.sqlite}
# Below the ephemeral ports, which the load's own client connections take.
port=$((20000 + RANDOM % 12000))
runs=$work/runs
if [ -x "$build/korvanta" ]; then
    bash "$(dirname "$0")/make_recordings.sh" "$build" "$runs" 16 4000
else
    mkdir -p "$runs"
    echo "score_load: no game in $build, so no recordings are uploaded" >&2
fi
# KORVANTA_LOAD_WRAPPER runs the server under a tool (say, heaptrack); the memory sampled is
# then the tool's.
${KORVANTA_LOAD_WRAPPER:-} "$build/korvanta-scores" --listen "127.0.0.1:$port" --db "$db" --trusted-proxy 127.0.0.1/32 \
    --rate-limit 30 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
    curl -s -m 1 -o /dev/null "http://127.0.0.1:$port/health" && break
    sleep 0.1
done
echo "score_load: korvanta-scores (pid $server_pid) on port $port, ${db%%\?*}" >&2
python3 - "$port" "$seconds" "$server_pid" "$runs" <<'PY'
import glob, random, socket, string, sys, threading, time, urllib.request

port, seconds, pid, runs = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
recordings = [(open(f, "rb").read(), int(open(f[:-5] + ".score").read()))
              for f in sorted(glob.glob(runs + "/*.krun"))]
end = time.time() + seconds
base = f"http://127.0.0.1:{port}/cgi/version.pl"
alphabet = "Q7mZk2XpR9cVt4LwN8bHs3JfY6dGe5Ua"
counts = {}
lock = threading.Lock()

def count(kind):
    with lock:
        counts[kind] = counts.get(kind, 0) + 1

def encode(text):
    bits = "".join(f"{b:08b}" for b in text.encode())
    bits = "0" * (-len(bits) % 5) + bits
    return "".join(alphabet[int(bits[i:i + 5], 2)] for i in range(0, len(bits), 5))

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

def player():
    while time.time() < end:
        xff = f"198.18.{random.randrange(256)}.{random.randrange(1, 255)}"
        status, body = get(base + "?version&prg=Korvanta", xff)
        if status == 200:
            p = body.split("|")[4]
            name = "".join(random.choice(string.ascii_letters) for _ in range(8))
            text = f"type=0|name={name}|score={random.randrange(10**6)}|key=K|p={p}|add=Peru|z="
            text += "0" * (-len(text) % 5)
            status, body = get(base + "?hs&prg=Korvanta&inf=" + encode(text), xff)
            count("submit %d" % status)
        time.sleep(0.01)

def uploader():
    # About four a second, as many players as that ending their games.
    while recordings and time.time() < end:
        xff = f"198.19.{random.randrange(256)}.{random.randrange(1, 255)}"
        recording, score = random.choice(recordings)
        status, body = get(base + "?version&prg=Korvanta", xff)
        if status != 200:
            continue
        p = body.split("|")[4]
        name = "Run" + "".join(random.choice(string.ascii_letters) for _ in range(6))
        text = f"type=0|name={name}|score={score}|key=K|p={p}|add=Chile|z="
        text += "0" * (-len(text) % 5)
        status, _ = get(base + "?hs&prg=Korvanta&inf=" + encode(text), xff)
        if status == 200:
            status, _ = get(base + f"?run&prg=Korvanta&p={p}", xff, data=recording,
                            headers={"Content-Type": "application/x-korvanta-run"})
            count("upload %d" % status)
        time.sleep(0.25)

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
tail -n 3 "$work/server.log" >&2
