#!/usr/bin/env python3
"""What the end-to-end tests send to a korvanta-scores as a player's program would, beside
the real game (docs/players.md): game numbers asked for a player's key, submissions signed by
a save folder's data/player.key (or sent unsigned, as an older game sends them) with their
recording's upload, a recording with pause frames inserted, and a table of high scores that
any score enters. Ed25519 and SHA-256 come from libsodium, the library the game signs with.

  players.py numbers URL PLAYER_KEY COUNT           COUNT game numbers, one "G T S" a line
  players.py send URL PLAYER_KEY|- NAME SCORE RECORDING [G T S]
                                                    the check, the submission (signed on the
                                                    number given, unless the key is -) and
                                                    the upload; each reply on a line
  players.py pause RECORDING FRAMES OUT             the recording with FRAMES frames standing
                                                    still before its end
  players.py records FILE SCORE                     ten places of SCORE points (-1: below any)
  players.py key player|service WORDS OUT           the key of a seed made of WORDS, as
                                                    data/player.key or the service's
                                                    --signing-key file hold it (mode 0600)
  players.py number SERVICE_KEY PLAYER_KEY G T OUT  game number G issued at T to the player,
                                                    signed by the service's key, as the game
                                                    keeps it in data/game.num
  players.py issued SERVICE_KEY PLAYER_KEY KEPT     whether the number kept (data/game.num) is
                                                    one the service issued to the player
"""
import ctypes
import ctypes.util
import hashlib
import os
import struct
import sys
import urllib.error
import urllib.request
import zlib

_sodium = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
if _sodium.sodium_init() < 0:
    sys.exit("players.py: libsodium cannot start")


# A key file: its magic, format 1, the 64-byte secret key (seed, then the public half).
MAGIC = {"player": b"KPLR\x01", "service": b"KSVC\x01"}


def read_key(path, kind="player"):
    data = open(path, "rb").read()
    if len(data) != 69 or data[:5] != MAGIC[kind]:
        sys.exit(f"players.py: {path} is not a {kind}'s key")
    return data[5:]


def key(kind, words, out):
    seed = hashlib.sha256(words.encode()).digest()
    public, secret = ctypes.create_string_buffer(32), ctypes.create_string_buffer(64)
    _sodium.crypto_sign_seed_keypair(public, secret, seed)
    descriptor = os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "wb") as file:
        file.write(MAGIC[kind] + secret.raw)


def game_number_message(pk, game, when):
    return b"korvanta game 1\n" + pk + struct.pack("<QQ", int(game), int(when))


def number(service_key, player_key, game, when, out):
    pk = read_key(player_key)[32:]
    signature = sign(game_number_message(pk, game, when), read_key(service_key, "service"))
    open(out, "wb").write(b"KGNM\x01" + pk + struct.pack("<QQ", int(game), int(when))
                          + signature)


def issued(service_key, player_key, kept):
    data = open(kept, "rb").read()
    pk, (game, when), signature = data[5:37], struct.unpack_from("<QQ", data, 37), data[53:]
    message = game_number_message(pk, game, when)
    holds = len(data) == 117 and data[:5] == b"KGNM\x01" and \
        pk == read_key(player_key)[32:] and \
        _sodium.crypto_sign_verify_detached(signature, message, ctypes.c_ulonglong(len(message)),
                                            read_key(service_key, "service")[32:]) == 0
    sys.exit(0 if holds else f"players.py: {kept} is not a number issued to that player")


def sign(message, secret):
    signature = ctypes.create_string_buffer(64)
    _sodium.crypto_sign_detached(signature, None, message, ctypes.c_ulonglong(len(message)),
                                 secret)
    return signature.raw


def get(url, path):
    try:
        with urllib.request.urlopen(url + path, timeout=10) as reply:
            return reply.read().decode()
    except urllib.error.HTTPError as e:
        return e.read().decode()


def post(url, path, body):
    request = urllib.request.Request(url + path, data=body,
                                     headers={"Content-Type": "application/octet-stream"})
    try:
        with urllib.request.urlopen(request, timeout=10) as reply:
            return reply.read().decode()
    except urllib.error.HTTPError as e:
        return e.read().decode()


ALPHABET = "Q7mZk2XpR9cVt4LwN8bHs3JfY6dGe5Ua"


def encode(text):
    bits = "".join(f"{b:08b}" for b in text.encode())
    bits = "0" * (-len(bits) % 5) + bits
    return "".join(ALPHABET[int(bits[i:i + 5], 2)] for i in range(0, len(bits), 5))


def numbers(url, key_file, count):
    pk = read_key(key_file)[32:].hex()
    for _ in range(int(count)):
        reply = get(url, "/cgi/version.pl?game&prg=Korvanta&pk=" + pk).strip().split("|")
        if reply[0] != "OK" or len(reply) != 4:
            sys.exit("players.py: no game number: " + "|".join(reply))
        print(*reply[1:])


def send(url, key_file, name, score, recording, *ticket):
    run = open(recording, "rb").read()
    country = "Peru"
    p = get(url, "/cgi/version.pl?version&prg=Korvanta").split("|")[4]
    text = f"type=0|name={name}|score={score}|key=K|p={p}|add={country}|z="
    text += "0" * (-len(text) % 5)
    query = "/cgi/version.pl?hs&prg=Korvanta&inf=" + encode(text)
    if key_file != "-":
        secret = read_key(key_file)
        game, when, service = ticket
        digest = hashlib.sha256(run).hexdigest()
        signed = "\n".join(["korvanta submit 1", name, str(score), country, p, digest, game,
                            when])
        query += (f"&pk={secret[32:].hex()}&g={game}&t={when}&gs={service}&d={digest}"
                  f"&sig={sign(signed.encode(), secret).hex()}")
    print(get(url, query).strip())
    print(post(url, "/cgi/version.pl?run&prg=Korvanta&p=" + p, run).strip())


def leb128(n):
    out = bytearray()
    while True:
        byte, n = n & 0x7F, n >> 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def pause(recording, frames, out):
    """The recording with a pause (operation 0x80 n) before its end (0x85 and how it
    ended): another file and digest, the same game."""
    data = open(recording, "rb").read()
    at = 6 + data[5]  # magic, format, the version's length and its characters
    at += 5 * 4 + 1   # seed, first level, first tick, claimed score, frames; the end
    frames_at = at - 5
    at += 1 + (112 if data[at] in (1, 2) else 0)  # the origin
    op_bytes, packed_bytes = struct.unpack_from("<II", data, at)
    ops = zlib.decompress(data[at + 8:at + 8 + packed_bytes])
    if len(ops) != op_bytes or ops[-2] != 0x85:
        sys.exit(f"players.py: {recording} does not end as a game's recording ends")
    ops = ops[:-2] + b"\x80" + leb128(int(frames)) + ops[-2:]
    packed = zlib.compress(ops, 9)
    head = bytearray(data[:at])
    struct.pack_into("<I", head, frames_at, struct.unpack_from("<I", head, frames_at)[0]
                     + int(frames))
    body = bytes(head) + struct.pack("<II", len(ops), len(packed)) + packed
    open(out, "wb").write(body + struct.pack("<I", zlib.crc32(body)))


def records(path, score):
    entry = bytes([6]) + b"Nobody" + bytes(4) + bytes(1) + int(score).to_bytes(4, "little",
                                                                                 signed=True)
    open(path, "wb").write(entry * 10)


if __name__ == "__main__":
    commands = {"numbers": numbers, "send": send, "pause": pause, "records": records, "key": key,
                "number": number, "issued": issued}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])
