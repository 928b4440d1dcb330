#!/usr/bin/env bash
# The queue's wait when the verifiers are slower than the arrivals: players' games (as in
# verify_scale.sh: bench/players.py) sent at RATE a second for SECONDS, each from a network of
# its own, to a serving process started with `--verify-wait WAIT`, while one verify-only
# process with WORKERS verifiers takes the queue. Every few seconds a row from the serving
# process's /metrics and /health: arrivals and runs queued a second, runs verified a second
# (from the verify-only process's log: it serves nothing), the queue's length and oldest
# wait, how late /health says the run due first is, recordings refused (503). Then the
# arrivals stop and the rows go on until the queue is empty. The refused recordings are left
# to be sent again later (here: not sent again). The queue's gauges in
# /metrics are read every few seconds, so they trail the counters by up to that. It fails when
# the longest wait seen passes WAIT by more than a run's own share of the queue and a
# sample's lag (5 s), or when a run failed otherwise or stayed unverified. Needs Python's
# cryptography (Debian's python3-cryptography). Run it under scripts/throwaway-postgres.sh:
#   bash scripts/throwaway-postgres.sh bash bench/verify_wait.sh BUILD_DIR [RATE] [SECONDS] \
#       [WAIT] [WORKERS]
set -euo pipefail
rate=${2:-100}
seconds=${3:-120}
wait_bound=${4:-20}
workers=${5:-1}
# shellcheck source=bench/verifier_bench.sh
source "$(dirname "$(realpath "$0")")/verifier_bench.sh"
verifier_bench_start "${1:?usage: verify_wait.sh BUILD_DIR [RATE] [SECONDS] [WAIT] [WORKERS]}" \
    --verify-wait "$wait_bound"

/usr/bin/python3 - "$port" "$build" "$here" "$work" "$rate" "$seconds" <<'PY'
import sys
port, build, here, work, rate, seconds = sys.argv[1:7]
sys.path.insert(0, here)
import players
games = players.play_ahead(players.Service(port), int(rate) * int(seconds), build)
players.save_games(f"{work}/games", games)
PY

verify_only 1 "$workers"
/usr/bin/python3 - "$port" "$here" "$work" "$rate" "$wait_bound" <<'PY'
import re, sys, threading, time
from concurrent.futures import ThreadPoolExecutor
port, here, work, rate, bound = sys.argv[1:6]
sys.path.insert(0, here)
import players
service = players.Service(port)
games = players.load_games(f"{work}/games")
rate, bound, every = int(rate), int(bound), 5


def metric(text, name, label=None):
    total = 0.0
    for line in text.splitlines():
        key, _, value = line.rpartition(" ")
        if key == name or (key.startswith(name + "{") and (label is None or label in key)):
            total += float(value)
    return total


def verified():
    with open(f"{work}/verifier-1.log", errors="replace") as log:
        return sum(1 for line in log if " verified (" in line)


def sample():
    text = service.get("/metrics")
    late = re.search(r"late by (\d+) s", service.get("/health"))
    return {"sent": metric(text, "korvanta_run_uploads_total"),
            "stored": metric(text, "korvanta_run_uploads_total", '"stored"'),
            "busy": metric(text, "korvanta_run_uploads_total", '"busy"'),
            "verified": verified(), "queue": metric(text, "korvanta_run_queue_length"),
            "oldest": metric(text, "korvanta_run_queue_oldest_seconds"),
            "late": int(late.group(1)) if late else 0}


statuses = []
def send_all(start):
    def one(index):
        time.sleep(max(0, start + index / rate - time.time()))
        # A network of its own for each game: no submitter's share holds it back.
        try:
            statuses.append(players.send(service, games[index],
                                         f"10.{index >> 8 & 255}.{index & 255}.7"))
        except (OSError, RuntimeError) as failure:
            statuses.append(str(failure))
    with ThreadPoolExecutor(32) as pool:
        list(pool.map(one, range(len(games))))


print(f"{len(games)} games at {rate}/s, --verify-wait {bound}, a row every {every} s")
print("    s  phase    arrivals/s  queued/s  verified/s  queue  oldest s  late s  503s")
start = time.time()
sender = threading.Thread(target=send_all, args=(start,))
sender.start()
before, longest, stopped, tick = sample(), 0, None, 1
while True:
    time.sleep(max(0, start + tick * every - time.time()))
    now = sample()
    sending = sender.is_alive()
    if not sending and stopped is None:
        stopped = time.time()
    d = {k: (now[k] - before[k]) / every for k in ("sent", "stored", "verified")}
    print(f"{tick * every:5d}  {'sending' if sending else 'stopped'}  {d['sent']:10.1f}"
          f"  {d['stored']:8.1f}  {d['verified']:10.1f}  {now['queue']:5.0f}  {now['oldest']:8.0f}"
          f"  {now['late']:6d}  {now['busy'] - before['busy']:4.0f}", flush=True)
    longest = max(longest, now["oldest"])
    before, tick = now, tick + 1
    if not sending and now["queue"] == 0:
        break
sender.join()
refused = sum(1 for s in statuses if s == 503)
other = [s for s in statuses if s not in (200, 503)]
print(f"verify_wait: {len(statuses)} sent, {refused} refused (503), {len(other)} other failures;"
      f" the longest wait seen {longest:.0f} s (--verify-wait {bound}); the queue empty"
      f" {time.time() - stopped:.0f} s after the arrivals stopped; {now['verified']:.0f} verified",
      file=sys.stderr)
if other:
    print(f"verify_wait: failures: {sorted(set(map(str, other)))[:5]}", file=sys.stderr)
if other or now["verified"] != now["stored"]:
    with open(f"{work}/verifier-1.log", errors="replace") as log:
        print("".join([line for line in log if " verified (" not in line][-5:]), file=sys.stderr)
    sys.exit("verify_wait: some runs failed or were not verified")
if longest > bound + 5:
    sys.exit(f"verify_wait: the queue kept a run {longest:.0f} s, past --verify-wait {bound}")
PY
