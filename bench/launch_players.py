#!/usr/bin/env python3
"""Simulated players for the launch-day load test (bench/launch_day.sh drives it).

PLAYERS players are online all the time, each with a key of its own (bench/players.py) and
its own loopback address. Each plays games one after another, each game one the real game
played headless on a game number the service issued to the player; at a game's end the player
sends what the game sends: the check, the signed submission, the upload of the recording, and
the world page, then asks the number of its next game, and asks every two seconds for a minute
whether its run was verified. Every request is on a new HTTPS connection, as the game's client
makes one (it keeps none from one request to the next).

Setup, before the load: the players' games are played ahead, in rounds (a number for every
player that needs one more game to fill SECONDS, then that round's games by the real game),
and each player's first game is found somewhere in its course at the start. A result goes no
sooner than its game's played time after its number's issue (the service refuses a run played
longer than that); the load starts late enough for every game. The numbers the players ask
during the load are what the game asks at a new game's start; their games were played ahead.

Every request's time is kept by its kind; the figures are printed as JSON at the end, with
the resident memory of the processes named, sampled every ten seconds over the load.

  launch_players.py URL CA_FILE BUILD_DIR PLAYERS SECONDS [NAME=PID ...]
"""
import heapq
import http.client
import itertools
import json
import multiprocessing
import os
import queue
import random
import ssl
import sys
import threading
import time
import urllib.parse
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import players as protocol  # noqa: E402

FRAMES = int(os.environ.get("KORVANTA_LAUNCH_FRAMES", "12000"))  # three minutes of play
# The scripted player that plays through the levels (1) dies sooner than the one that stops at
# the first crate (0, the default), and its games cost the game and the verifier about half as
# much again: at 10,000 players about 2.5 times the CPU a second, more than this machine has
# for playing the games ahead and verifying them.
JUMPS = os.environ.get("KORVANTA_LAUNCH_JUMPS", "0") == "1"
SENDERS = 256  # in all
CLIENTS = int(os.environ.get("KORVANTA_LAUNCH_CLIENTS", "8"))  # processes sending
STATE_PAUSE = 2.0  # the game asks after its run every two seconds...
STATE_QUESTIONS = 30  # ...for a minute


class Failure(Exception):
    pass


class Figures:
    def __init__(self):
        self.lock = threading.Lock()
        self.times = {}
        self.errors = {}
        self.games = 0
        self.late = []  # how long a due step waited for a free sender
        self.states = {}  # the first state other than pending the players were told
        self.state_waits = []  # from the upload's answer to that state

    def took(self, kind, seconds):
        with self.lock:
            self.times.setdefault(kind, []).append(seconds)

    def failed(self, kind, why):
        with self.lock:
            key = f"{kind} {why}"
            self.errors[key] = self.errors.get(key, 0) + 1

    def told(self, state, wait):
        with self.lock:
            self.states[state] = self.states.get(state, 0) + 1
            if wait is not None:
                self.state_waits.append(wait)

    def summary(self):
        def quantile(values, q):
            return values[min(len(values) - 1, int(len(values) * q))] if values else 0
        out = {"games": self.games, "errors": self.errors, "requests": {}, "states": self.states}
        for kind, values in sorted(self.times.items()):
            values.sort()
            out["requests"][kind] = {"count": len(values), "p50_ms": quantile(values, 0.5) * 1000,
                                     "p99_ms": quantile(values, 0.99) * 1000,
                                     "max_ms": values[-1] * 1000}
        self.late.sort()
        self.state_waits.sort()
        out["sender_wait_p99_ms"] = quantile(self.late, 0.99) * 1000
        out["told_wait_s"] = {"count": len(self.state_waits),
                              "p50": quantile(self.state_waits, 0.5),
                              "p99": quantile(self.state_waits, 0.99)}
        return out


class Service:
    def __init__(self, url, ca_file, figures):
        parsed = urllib.parse.urlsplit(url)
        self.host, self.port = parsed.hostname, parsed.port
        self.context = ssl.create_default_context(cafile=ca_file)
        self.figures = figures

    def request(self, source, kind, target, body=None, headers=None):
        """One request on a connection of its own from SOURCE, timed under KIND with its
        connection and TLS handshake; the reply's text when it is 200."""
        connection = http.client.HTTPSConnection(self.host, self.port, context=self.context,
                                                 timeout=15, source_address=(source, 0))
        start = time.monotonic()
        try:
            connection.request("POST" if body is not None else "GET", target, body=body,
                               headers=headers or {})
            reply = connection.getresponse()
            text = reply.read().decode("utf-8", "replace")
        except Exception as error:
            self.figures.failed(kind, type(error).__name__)
            raise Failure(kind) from error
        finally:
            connection.close()
        self.figures.took(kind, time.monotonic() - start)
        if reply.status != 200:
            self.figures.failed(kind, f"{reply.status} {text.strip()[:60]}")
            raise Failure(kind)
        return text


def address(player):
    return f"127.{40 + player // 62500}.{player // 250 % 250}.{player % 250 + 1}"


def play(service, player, game):
    """What the game sends at the end of one game and the start of the next: the whole
    protocol lives here. Answers when the upload was answered."""
    source = address(player)
    p = protocol.check_value(service.request(source, "check", protocol.BASE + "version&prg=Korvanta"))
    sent = service.request(source, "submit", game.submission_target(p))
    if not sent.startswith("OK"):
        service.figures.failed("submit", sent.strip()[:60])
        raise Failure("submit")
    if service.request(source, "upload", protocol.upload_target(p), body=game.recording,
                       headers={"Content-Type": "application/octet-stream"}).strip() != "OK":
        service.figures.failed("upload", "not OK")
        raise Failure("upload")
    uploaded = time.monotonic()
    service.request(source, "page", protocol.BASE + "prg=Korvanta&show&type=0")
    service.request(source, "game", game.player.game_target())
    return uploaded


def ask_state(service, player, game):
    """One question after the run; the state, or nothing while it is pending."""
    reply = service.request(address(player), "runstate", game.runstate_target())
    state = reply.strip().split("|", 1)[-1]
    return None if state == "pending" else state


def set_up(service, build, count, seconds, log):
    """The players and their games, played ahead: (players, [(due offset, player, game)])."""
    started = time.monotonic()
    people = [protocol.Player(protocol.letters_name(i)) for i in range(count)]
    ends = [None] * count  # each player's last game's end, in seconds into the load
    games = []
    for round_ in itertools.count():
        needing = [i for i in range(count) if ends[i] is None or ends[i] < seconds]
        if not needing:
            break

        def number(i):
            return protocol.Game(people[i], service.request(address(i), "setup game",
                                                            people[i].game_target()))
        with ThreadPoolExecutor(64) as pool:
            round_games = list(pool.map(number, needing))
        missing = protocol.record(build, round_games, FRAMES, JUMPS)
        if missing > len(round_games) // 100:
            raise SystemExit(f"launch_players: {missing} of {len(round_games)} games left no "
                             "recording of their number")
        for i, game in zip(needing, round_games):
            if game.recording is None:
                continue
            # A player is somewhere in its first game when the load starts.
            ends[i] = (random.uniform(0, game.played) if ends[i] is None
                       else ends[i] + game.played)
            games.append((ends[i], i, game))
        log(f"round {round_}: {len(round_games)} games played ahead ({missing} left no "
            f"recording), {time.monotonic() - started:.0f} s into the setup")
    return people, games


def sample_memory(pids, every, stop, samples):
    started = time.monotonic()
    while True:
        row = [round(time.monotonic() - started)]
        for pid in pids:
            try:
                with open(f"/proc/{pid}/status") as status:
                    row.append(next(int(line.split()[1]) for line in status
                                    if line.startswith("VmRSS:")))
            except (OSError, StopIteration):
                row.append(0)
        samples.append(row)
        if stop.wait(every):
            return


def run_load(url, ca_file, games, start, end, senders):
    """One load process's share of the players, from START to END (monotonic seconds); its
    figures, unsummed."""
    figures = Figures()
    service = Service(url, ca_file, figures)
    # Steps due: (time, order, what, player, game, questions left, uploaded at).
    steps = [(start + due, n, "end", player, game, 0, 0.0)
             for n, (due, player, game) in enumerate(games) if start + due < end]
    heapq.heapify(steps)
    order = itertools.count(len(games))
    steps_lock = threading.Lock()
    ready = queue.Queue()

    def later(when, *step):
        with steps_lock:
            heapq.heappush(steps, (when, next(order)) + step)

    def sender():
        while True:
            item = ready.get()
            if item is None:
                return
            due, _, what, player, game, left, uploaded = item
            with figures.lock:
                figures.late.append(time.monotonic() - due)
            try:
                if what == "end":
                    uploaded = play(service, player, game)
                    with figures.lock:
                        figures.games += 1
                    later(uploaded + STATE_PAUSE, "state", player, game, STATE_QUESTIONS, uploaded)
                else:
                    state = ask_state(service, player, game)
                    if state is not None:
                        figures.told(state, time.monotonic() - uploaded)
                    elif left > 1:
                        later(time.monotonic() + STATE_PAUSE, "state", player, game, left - 1,
                              uploaded)
                    else:
                        figures.told("pending after a minute", None)
            except Failure:
                pass

    threads = [threading.Thread(target=sender, daemon=True) for _ in range(senders)]
    for thread in threads:
        thread.start()
    while time.monotonic() < end:
        with steps_lock:
            now = time.monotonic()
            item = heapq.heappop(steps) if steps and steps[0][0] <= now else None
            following = steps[0][0] if steps else end
        if item is None:
            time.sleep(min(0.01, max(0.0, following - now)))
        else:
            ready.put(item)
    for _ in threads:
        ready.put(None)
    for thread in threads:
        thread.join(timeout=30)
    with steps_lock:
        unasked = sum(1 for step in steps if step[2] == "state")
    return {"times": figures.times, "errors": figures.errors, "games": figures.games,
            "late": figures.late, "states": figures.states, "state_waits": figures.state_waits,
            "unasked": unasked}


def main():
    url, ca_file, build, count, seconds = sys.argv[1:6]
    count, seconds = int(count), float(seconds)
    processes = [argument.split("=", 1) for argument in sys.argv[6:]]
    figures = Figures()
    service = Service(url, ca_file, figures)

    def log(text):
        print("launch_players: " + text, file=sys.stderr, flush=True)

    setup_started = time.time()
    _, games = set_up(service, build, count, seconds, log)
    lengths = [game.played for _, _, game in games]
    mean = sum(lengths) / len(lengths)
    # Late enough that every game was played after its number's issue.
    start_unix = max([time.time()] + [game.ready_at() - due for due, _, game in games])
    log(f"{count} players online, {len(games)} games played ahead in "
        f"{time.time() - setup_started:.0f} s, of {mean / 60:.2f} min on average: "
        f"{count / mean:.1f} games end a second; the load starts in "
        f"{start_unix - time.time():.0f} s")
    time.sleep(max(0.0, start_unix - time.time()))

    start = time.monotonic() + (start_unix - time.time())
    end = start + seconds
    samples = []
    stop_sampling = threading.Event()
    sampler = threading.Thread(target=sample_memory,
                               args=([int(pid) for _, pid in processes], 10, stop_sampling,
                                     samples), daemon=True)
    sampler.start()
    # The players in several processes, so that no client's own lock holds a reply up.
    context = multiprocessing.get_context("fork")
    loads = []
    for k in range(CLIENTS):
        share = [game for game in games if game[1] % CLIENTS == k]
        receiving, sending = context.Pipe(duplex=False)
        process = context.Process(target=lambda share=share, sending=sending: sending.send(
            run_load(url, ca_file, share, start, end, SENDERS // CLIENTS)))
        process.start()
        loads.append((process, receiving))
    total = Figures()
    unasked = 0
    for process, receiving in loads:
        part = receiving.recv()
        process.join()
        for kind, values in part["times"].items():
            total.times.setdefault(kind, []).extend(values)
        for key, n in part["errors"].items():
            total.errors[key] = total.errors.get(key, 0) + n
        for state, n in part["states"].items():
            total.states[state] = total.states.get(state, 0) + n
        total.games += part["games"]
        total.late += part["late"]
        total.state_waits += part["state_waits"]
        unasked += part["unasked"]
    stop_sampling.set()
    sampler.join()
    out = total.summary()
    out.update({"players": count, "seconds": seconds, "games_ahead": len(games),
                "mean_game_s": mean, "setup_errors": figures.errors, "load_started": start_unix,
                "questions_cut_by_the_end": unasked, "client_processes": CLIENTS,
                "memory": {"names": [name for name, _ in processes], "samples": samples}})
    print(json.dumps(out), flush=True)


if __name__ == "__main__":
    main()
