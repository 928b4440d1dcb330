#!/usr/bin/env python3
"""Simulated players for the launch-day load test (bench/launch_day.sh drives it).

PLAYERS players are online all the time. Each plays a game as long as one of the real
recordings (its frames at 15 ms), then sends what the game sends at a game's end over one
HTTPS connection of its own, from a loopback address of its own, and starts another game.
Every request's time is kept by its kind; the figures are printed as JSON at the end.

  launch_players.py URL CA_FILE RECORDINGS_DIR PLAYERS SECONDS
"""
import glob
import heapq
import http.client
import json
import os
import queue
import random
import ssl
import string
import sys
import threading
import time
import urllib.parse

ALPHABET = "Q7mZk2XpR9cVt4LwN8bHs3JfY6dGe5Ua"
FRAME_SECONDS = 0.015


def encode(text):
    bits = "".join(f"{b:08b}" for b in text.encode())
    bits = "0" * (-len(bits) % 5) + bits
    return "".join(ALPHABET[int(bits[i:i + 5], 2)] for i in range(0, len(bits), 5))


class Failure(Exception):
    pass


class Session:
    """One player's connection: every request timed under its kind."""

    def __init__(self, host, port, context, source, figures):
        self.connection = http.client.HTTPSConnection(
            host, port, context=context, timeout=15, source_address=(source, 0))
        self.figures = figures

    def request(self, kind, method, target, body=None, headers=None):
        start = time.monotonic()
        try:
            self.connection.request(method, target, body=body, headers=headers or {})
            reply = self.connection.getresponse()
            text = reply.read().decode("utf-8", "replace")
        except Exception as error:
            self.figures.failed(kind, type(error).__name__)
            raise Failure(kind) from error
        self.figures.took(kind, time.monotonic() - start)
        if reply.status != 200:
            self.figures.failed(kind, str(reply.status))
            raise Failure(kind)
        return text

    def close(self):
        self.connection.close()


def play(session, run):
    """What the game sends at the end of one game: the whole protocol lives here."""
    base = "/cgi/version.pl?"
    check = session.request("check", "GET", base + "version&prg=Korvanta")
    p = check.split("|")[4]
    name = "".join(random.choice(string.ascii_letters) for _ in range(8))
    text = f"type=0|name={name}|score={run['score']}|key=K|p={p}|add=Peru|z="
    text += "0" * (-len(text) % 5)
    sent = session.request("submit", "GET", base + "hs&prg=Korvanta&inf=" + encode(text))
    if not sent.startswith("OK"):
        raise Failure("submit")
    session.request("upload", "POST", base + "run&prg=Korvanta&p=" + urllib.parse.quote(p),
                    body=run["bytes"], headers={"Content-Type": "application/x-korvanta-run"})
    session.request("page", "GET", base + "prg=Korvanta&show&type=0")


class Figures:
    def __init__(self):
        self.lock = threading.Lock()
        self.times = {}
        self.errors = {}
        self.games = 0
        self.late = []  # how long a finished game waited for a free sender

    def took(self, kind, seconds):
        with self.lock:
            self.times.setdefault(kind, []).append(seconds)

    def failed(self, kind, why):
        with self.lock:
            key = f"{kind} {why}"
            self.errors[key] = self.errors.get(key, 0) + 1

    def summary(self, seconds):
        def quantile(values, q):
            return values[min(len(values) - 1, int(len(values) * q))] if values else 0
        out = {"games": self.games, "seconds": seconds, "errors": self.errors, "requests": {}}
        for kind, values in sorted(self.times.items()):
            values.sort()
            out["requests"][kind] = {"count": len(values), "p50_ms": quantile(values, 0.5) * 1000,
                                     "p99_ms": quantile(values, 0.99) * 1000,
                                     "max_ms": values[-1] * 1000}
        self.late.sort()
        out["sender_wait_p99_ms"] = quantile(self.late, 0.99) * 1000
        return out


def main():
    url, ca_file, folder, players, seconds = sys.argv[1:6]
    players, seconds = int(players), float(seconds)
    parsed = urllib.parse.urlsplit(url)
    context = ssl.create_default_context(cafile=ca_file)
    runs = []
    for path in sorted(glob.glob(os.path.join(folder, "*.krun"))):
        with open(path, "rb") as recording, open(path[:-5] + ".json") as verdict:
            said = json.load(verdict)
            runs.append({"bytes": recording.read(), "score": said["claimed_score"],
                         "length": said["frames"] * FRAME_SECONDS})
    mean = sum(run["length"] for run in runs) / len(runs)
    print(f"launch_players: {players} players online, games of {mean / 60:.1f} min on average "
          f"({len(runs)} recordings): {players / mean:.1f} games end a second", file=sys.stderr,
          flush=True)
    figures = Figures()
    start = time.monotonic()
    end = start + seconds
    # Each player is somewhere in its first game at the start.
    games = []
    for player in range(players):
        run = random.randrange(len(runs))
        games.append((start + random.uniform(0, runs[run]["length"]), player, run))
    heapq.heapify(games)
    finished = queue.Queue()

    def sender():
        while True:
            item = finished.get()
            if item is None:
                return
            due, player, run = item
            with figures.lock:
                figures.late.append(time.monotonic() - due)
            source = f"127.{40 + player // 62500}.{player // 250 % 250}.{player % 250 + 1}"
            session = Session(parsed.hostname, parsed.port, context, source, figures)
            try:
                play(session, runs[run])
            except Failure:
                pass
            finally:
                session.close()
            with figures.lock:
                figures.games += 1

    threads = [threading.Thread(target=sender, daemon=True) for _ in range(192)]
    for thread in threads:
        thread.start()
    while True:
        due, player, run = games[0]
        if due >= end:
            break
        wait = due - time.monotonic()
        if wait > 0:
            time.sleep(min(wait, 0.05))
            continue
        heapq.heappop(games)
        finished.put((due, player, run))
        following = random.randrange(len(runs))
        heapq.heappush(games, (due + runs[following]["length"], player, following))
    for _ in threads:
        finished.put(None)
    for thread in threads:
        thread.join(timeout=30)
    print(json.dumps(figures.summary(seconds)), flush=True)


if __name__ == "__main__":
    main()
