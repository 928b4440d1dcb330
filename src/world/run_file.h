// A game's run recording (.krun): what the rules need to play the game again, frame by
// frame, and end where it ended. The score service replays every run it ranks; a player
// can watch one.
//
// The file: "KRUN", the format byte, the game's version (a length byte and its characters),
// the game's seed, its first level, the tick of its first frame, the score claimed at its
// end, its frames, how it ended, the game's origin (below), then the operations' length
// unpacked and packed, the operations packed with zlib, and the CRC-32 of everything before
// it. Numbers are little-endian, 32 bits unless said.
//
// The origin (docs/players.md): a byte (RunOrigin), and for a game of a player (issued,
// offline or daily) the player's public key (32 bytes), the game number G and its time T
// (64 bits each) and the service's signature S (64 bytes); a daily game (docs/daily.md) then
// adds its day ("YYYY-MM-DD", 10 bytes) and the day's seed. Format 1 files have no origin:
// none.
//
// The operations, one after another, each at the game's clock (GetTickCount) as it stood:
//   0x00..0x7F  a frame of play; the low seven bits are the play actions held (RunAction)
//   0x86 a      a frame of play whose actions do not fit in seven bits (a: all eight)
//   0x80 n      n frames in which the world stood still (paused, a dialog, a caption)
//   0x81 d      the next operation's tick is d away from where it would be (zigzag)
//   0x82        a level is built
//   0x83 c      the saved game is read back (a restarted copy; c: saved between levels)
//   0x84 h      the world's check hash after the frame before (8 bytes)
//   0x85 r      the game ended (RunEnd)
// A frame moves the clock on by the fixed step first; the other operations keep it. n and d
// are LEB128 numbers.
#pragma once

#include "world/game_origin.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum RunAction : uint8_t {
    raLeft = 1 << 0,
    raRight = 1 << 1,
    raUp = 1 << 2,
    raDown = 1 << 3,
    raHold = 1 << 4,
    raFire = 1 << 5,
    raCharge = 1 << 6,
    raJump = 1 << 7, // went down in this frame
};

enum class RunEnd : uint8_t {
    Going = 0,    // still being played (a saved game's recording)
    GameOver = 1, // the last life was lost
    Left = 2,     // the player left it for the menus
};

enum RunOp : uint8_t {
    kOpHold = 0x80,
    kOpShift = 0x81,
    kOpBuild = 0x82,
    kOpReload = 0x83,
    kOpHash = 0x84,
    kOpEnd = 0x85,
    kOpWideMove = 0x86,
};

// The fixed step between two frames, in milliseconds.
constexpr uint32_t kRunFrameMs = 15;
// No game is played this long; a recording that is is not one.
constexpr uint32_t kRunMostFrames = 4u * 3600 * 1000 / kRunFrameMs;
// Far above what that many frames take; bounds what a file can make the reader unpack.
constexpr uint32_t kRunMostOpBytes = 8u * 1024 * 1024;
// What the score service takes.
constexpr size_t kRunMostFileBytes = 256 * 1024;
// The check hash goes into the recording after every this many frames of play.
constexpr uint32_t kRunHashEvery = 256;

struct RunFile {
    std::string version;
    uint32_t seed = 0;
    int32_t firstLevel = 1;
    uint32_t startTick = 0;
    int32_t claimedScore = 0;
    uint32_t frames = 0;
    RunEnd end = RunEnd::Going;
    std::vector<uint8_t> ops;
    GameOrigin origin;
    bool operator==(const RunFile&) const = default;
};

std::vector<uint8_t> EncodeRunFile(const RunFile& run);
// The recording, or why the bytes are not one. The operations are unpacked, not checked:
// the replay checks them as it goes.
struct RunFileRead {
    std::optional<RunFile> run;
    std::string error;
};
RunFileRead DecodeRunFile(std::span<const uint8_t> bytes);

// One operation as the replay meets it, at the tick it happens at.
struct RunEvent {
    enum Kind : uint8_t { Move, Hold, Build, Reload, Hash, End };
    Kind kind = Move;
    uint32_t tick = 0;   // a Hold's: its last frame's
    uint8_t actions = 0; // Move
    uint64_t value = 0;  // Hold: its frames; Reload: saved between levels; Hash; End: RunEnd
};

// Walks the operations in order, keeping the clock. A malformed operation ends the walk
// with an error.
class RunCursor {
  public:
    explicit RunCursor(const RunFile& run) : ops_(run.ops), tick_(run.startTick - kRunFrameMs) {}
    // The next operation; nothing at the end or at a malformed one (then Error says why).
    std::optional<RunEvent> Next();
    const std::string& Error() const { return error_; }
    // The tick of the last operation walked.
    uint32_t Tick() const { return tick_; }
    // Frames walked so far (play and standing still).
    uint64_t Frames() const { return frames_; }

  private:
    std::optional<RunEvent> Fail(std::string why);

    std::span<const uint8_t> ops_;
    size_t at_ = 0;
    uint32_t tick_;
    uint64_t frames_ = 0;
    std::string error_;
};

// LEB128 and zigzag numbers of the operations.
void AppendNumber(std::vector<uint8_t>& out, uint64_t v);
// The number at `at`, which moves past it; nothing for one cut short or over 64 bits.
std::optional<uint64_t> ReadNumber(std::span<const uint8_t> in, size_t& at);
constexpr uint64_t Zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
constexpr int64_t Unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}
