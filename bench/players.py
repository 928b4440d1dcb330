"""Players of the score service for the load tests, as docs/players.md has them.

A player is an Ed25519 key; each of its games is played on a game number the service issued
to that key, by the real game, headless, which takes the number from its save folder
(data/player.key, data/game.num) and leaves the game's recording (data/last.krun); the result
is sent signed with the player's key, naming the recording's digest, and the recording goes up
after it. The headless game plays a three-minute game in a fraction of a second, so the
recordings are made ahead of the load, on numbers issued then: a result may not be sent
sooner than its game's played time after its number's issue (`ready_at`).

Needs Python's cryptography package for Ed25519 (Debian's python3-cryptography).
"""
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
from concurrent.futures import ThreadPoolExecutor

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

ALPHABET = "Q7mZk2XpR9cVt4LwN8bHs3JfY6dGe5Ua"
FRAME_MS = 15
BASE = "/cgi/version.pl?"
# What the service allows beyond a game's played time, and a second for the clocks' steps.
PLAYED_TIME_SLACK = 1


def encode(text):
    bits = "".join(f"{b:08b}" for b in text.encode())
    bits = "0" * (-len(bits) % 5) + bits
    return "".join(ALPHABET[int(bits[i:i + 5], 2)] for i in range(0, len(bits), 5))


def letters_name(index, prefix="P", width=5):
    """A name of letters alone (the service takes no other), one for each index."""
    digits = []
    for _ in range(width):
        index, digit = divmod(index, 26)
        digits.append(chr(ord("a") + digit))
    return prefix + "".join(reversed(digits))


class Player:
    def __init__(self, name, secret=None):
        self.name = name
        self.key = (Ed25519PrivateKey.from_private_bytes(secret) if secret
                    else Ed25519PrivateKey.generate())
        self.public = self.key.public_key().public_bytes(serialization.Encoding.Raw,
                                                         serialization.PublicFormat.Raw)
        self.pk = self.public.hex()

    def secret(self):
        return self.key.private_bytes(serialization.Encoding.Raw, serialization.PrivateFormat.Raw,
                                      serialization.NoEncryption())

    def key_file(self):
        """data/player.key: "KPLR", format 1, libsodium's secret key (seed, public half)."""
        return b"KPLR\x01" + self.secret() + self.public

    def game_target(self):
        return BASE + "game&prg=Korvanta&pk=" + self.pk


class Game:
    """One game of a player: its number, and once played, its recording."""

    def __init__(self, player, reply):
        fields = reply.strip().split("|")
        if len(fields) != 4 or fields[0] != "OK" or len(fields[3]) != 128:
            raise ValueError(f"not a game number: {reply!r}")
        self.player = player
        self.number, self.issued, self.signature = int(fields[1]), int(fields[2]), fields[3]
        self.recording = None

    def kept_number(self):
        """data/game.num: "KGNM", format 1, the key, G and T (LE), the service's S."""
        return (b"KGNM\x01" + self.player.public + struct.pack("<QQ", self.number, self.issued)
                + bytes.fromhex(self.signature))

    def took(self, recording):
        score, frames, origin = run_header(recording)
        if origin != (1, self.player.public, self.number, self.issued):
            raise ValueError("the game was not played on its number")
        self.recording = recording
        self.digest = hashlib.sha256(recording).hexdigest()
        self.score, self.played = score, frames * FRAME_MS / 1000

    def ready_at(self):
        """The Unix time from which the service believes the game was played on its number."""
        return self.issued + self.played + PLAYED_TIME_SLACK

    def submission_target(self, p, country="Peru"):
        name = self.player.name
        text = f"type=0|name={name}|score={self.score}|key=K|p={p}|add={country}|z="
        text += "0" * (-len(text) % 5)
        signed = (f"korvanta submit 1\n{name}\n{self.score}\n{country}\n{p}\n{self.digest}\n"
                  f"{self.number}\n{self.issued}")
        signature = self.player.key.sign(signed.encode()).hex()
        return (BASE + f"hs&prg=Korvanta&inf={encode(text)}&pk={self.player.pk}"
                f"&g={self.number}&t={self.issued}&gs={self.signature}&d={self.digest}"
                f"&sig={signature}")

    def runstate_target(self):
        return BASE + "runstate&prg=Korvanta&d=" + self.digest


def save_games(path, games):
    """The games played, one JSON line each, with their players' secret keys: the file is
    its owner's alone."""
    with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as out:
        for game in games:
            out.write(json.dumps({"name": game.player.name, "secret": game.player.secret().hex(),
                                  "game": f"OK|{game.number}|{game.issued}|{game.signature}",
                                  "recording": game.recording.hex()}) + "\n")


def load_games(path):
    games = []
    with open(path) as lines:
        for line in lines:
            saved = json.loads(line)
            game = Game(Player(saved["name"], bytes.fromhex(saved["secret"])), saved["game"])
            game.took(bytes.fromhex(saved["recording"]))
            games.append(game)
    return games


def check_value(reply):
    """The check value p: the fifth field of the check's reply, counting "OK"."""
    return reply.split("|")[4]


def upload_target(p):
    return BASE + "run&prg=Korvanta&p=" + p


def run_header(recording):
    """The score a .krun claims, its frames and its origin (the origin byte, the key, G and T),
    as world/run_file.h lays them out."""
    if recording[:4] != b"KRUN" or recording[4] < 2:
        raise ValueError("not a run recording with an origin")
    at = 6 + recording[5]
    _seed, _level, _tick, score, frames, _end, origin = struct.unpack_from("<IiIiIBB", recording,
                                                                            at)
    at += 22
    number, issued = struct.unpack_from("<QQ", recording, at + 32)
    return score, frames, (origin, recording[at:at + 32], number, issued)


# "Exit To Menu?" opens on NO: Esc, Left onto YES, Enter leave a game. Keys that land on a
# level's caption go unheard; the player presses them once more this many frames later (if
# the first were heard, the second leave the main menu and the program).
LEAVE_AGAIN = 150


def scripted_keys(frames, gap=60, leave=True, jumps=True):
    """The scripted player: fire pressed five times a second, walking right in stretches,
    and leaving by Esc, Left, Enter at the end (the game runs for frames + 2 * LEAVE_AGAIN). With
    JUMPS it jumps (Space) as each stretch sets off, over what stands in the way, and plays
    through the levels until it dies; without, it lifts its aim (Up) at each stretch's end,
    which makes no jump on the run, so it stops at the first crate or truck and fires at it
    for the rest of the game: a game whose replay costs the verifier little."""
    lines = []
    for frame in range(8, frames - 40, 12):
        lines += [f"{frame} down 29", f"{frame + 2} up 29"]
    frame = 10
    while frame + 40 < frames - 20:
        if jumps:
            lines += [f"{frame} down 205", f"{frame + 3} down 57", f"{frame + 8} up 57",
                      f"{frame + 30} up 205"]
        else:
            lines += [f"{frame} down 205", f"{frame + 25} up 205", f"{frame + 26} down 200",
                      f"{frame + 30} up 200"]
        frame += gap
    for at in (frames - 20, frames - 20 + LEAVE_AGAIN) if leave else ():
        lines += [f"{at} down 1", f"{at + 1} up 1", f"{at + 3} down 203", f"{at + 4} up 203",
                  f"{at + 5} down 28", f"{at + 6} up 28"]
    lines.sort(key=lambda line: int(line.split()[0]))
    return "\n".join(lines) + "\n"


def record(build, games, frames, jumps=True, jobs=None):
    """Plays every game by the real game, headless, on its number, several at once; a game
    that leaves no recording of its number is left without one (and counted in the answer)."""
    jobs = jobs or int(os.environ.get("KORVANTA_RECORD_JOBS", os.cpu_count() or 1))
    work = tempfile.mkdtemp(prefix="korvanta-record.")
    gap = int(os.environ.get("KORVANTA_WALK_GAP", "60"))
    keys = {}
    for leave in (True, False):
        keys[leave] = os.path.join(work, f"keys-{leave}")
        with open(keys[leave], "w") as out:
            out.write(scripted_keys(frames, gap, leave, jumps))
    environment = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")

    def play(game, save, leave):
        data = os.path.join(save, "data")
        shutil.rmtree(save, ignore_errors=True)
        os.makedirs(data)
        key = os.path.join(data, "player.key")
        with open(os.open(key, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as out:
            out.write(game.player.key_file())
        with open(os.path.join(data, "game.num"), "wb") as out:
            out.write(game.kept_number())
        # Port 1 answers nothing: the game's ask for its next number fails at once, and
        # the numbers are all asked here.
        subprocess.run([os.path.join(build, "korvanta"), "--headless", "--start", "--replay",
                        keys[leave], "--frames", str(frames + 2 * LEAVE_AGAIN), "--save-dir",
                        save, "--score-service", "http://127.0.0.1:1"],
                       env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            with open(os.path.join(data, "last.krun"), "rb") as run:
                game.took(run.read())
        except (FileNotFoundError, ValueError):
            pass

    def play_game(index):
        save = os.path.join(work, str(index))
        play(games[index], save, True)
        # A game lost before the end leaves the scripted keys in the menus, where the leaving keys
        # may start a game of no number, whose recording takes the file's place: the same
        # game again without them (the same seed, the same keys: the same game) is the one.
        if games[index].recording is None:
            play(games[index], save, False)
        shutil.rmtree(save, ignore_errors=True)

    try:
        with ThreadPoolExecutor(jobs) as pool:
            list(pool.map(play_game, range(len(games))))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return sum(1 for game in games if game.recording is None)


class Service:
    """The service on a port of this machine, its clients' addresses told in X-Forwarded-For
    (the service trusts it from 127.0.0.1 where the benchmarks start it)."""

    def __init__(self, port):
        self.port = port

    def reply(self, target, data=None, address=None):
        """The status and the text of the service's reply."""
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}" + target, data=data)
        if address:
            request.add_header("X-Forwarded-For", address)
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                return answer.status, answer.read().decode()
        except urllib.error.HTTPError as refused:
            return refused.code, refused.read().decode()

    def get(self, target, data=None, address=None):
        status, text = self.reply(target, data, address)
        if status != 200:
            raise RuntimeError(f"{target.split('&')[0]}: {status} {text.strip()}")
        return text


def play_ahead(service, count, build, frames=12000, prefix="Run"):
    """COUNT players' games, each of a player of its own, played on numbers the service issued,
    once they may be sent (no sooner than their play after their numbers' issue)."""
    people = [Player(letters_name(i, prefix)) for i in range(count)]
    games = [Game(person, service.get(person.game_target())) for person in people]
    missing = record(build, games, frames)
    games = [game for game in games if game.recording is not None]
    if missing or not games:
        sys.exit(f"{missing} games left no recording of their number")
    wait = max(game.ready_at() for game in games) - time.time()
    print(f"{len(games)} games of {sum(g.played for g in games) / len(games) / 60:.1f} min on"
          f" average played ahead; {max(0, wait):.0f} s until they may be sent", file=sys.stderr)
    time.sleep(max(0, wait))
    return games


def send(service, game, address):
    """A game as the player's program sends it: a check, the signed result, the recording.
    The answer is the upload's status (503 where the verifiers are busy)."""
    p = check_value(service.get(BASE + "version&prg=Korvanta", address=address))
    service.get(game.submission_target(p), address=address)
    status, _ = service.reply(upload_target(p), game.recording, address)
    return status
