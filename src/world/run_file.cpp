/*
 * Turns a recorded game into the bytes of a run file and back, and replays its operations as
 * events. The encoder writes a header, the game's origin, the compressed operations and a closing
 * CRC-32; the decoder reads the same fields in the same order and hands out a run once lengths,
 * check sum and decompression agree. The operations stay unparsed until RunCursor walks them,
 * keeping the clock and the frame count as it goes. Their variable-length integers are handled by
 * AppendNumber and ReadNumber.
 */
#include "world/run_file.h"

#include "world/save_bytes.h"

#include <zlib.h>

#include <climits>

namespace {

constexpr uint8_t kMagic[4] = {'K', 'R', 'U', 'N'};
// Format 3 brought the wide frame (0x86), format 2 the game's origin. The formats before
// read as ever: the game's version, not the format, tells whether these rules can play it.
constexpr uint8_t kFormat = 3;
// Recordings made before games had an origin: the first format.
constexpr uint8_t kFormatWithoutOrigin = 1;
constexpr size_t kMostVersionChars = 32;

void WriteU64(RecordWriter& w, uint64_t v) {
    w.U32(static_cast<uint32_t>(v));
    w.U32(static_cast<uint32_t>(v >> 32));
}

uint64_t ReadU64(RecordReader& r) {
    const uint64_t lo = r.U32();
    return lo | static_cast<uint64_t>(r.U32()) << 32;
}

// The origin byte decides what follows it: None stops there, other origins add player, number and
// service, and only Daily adds day and seed. ReadOrigin must stop at the same places.
void WriteOrigin(RecordWriter& w, const GameOrigin& o) {
    w.U8(static_cast<uint8_t>(o.origin));
    if (o.origin == RunOrigin::None) return;
    for (uint8_t b : o.player) w.U8(b);
    WriteU64(w, o.number.number);
    WriteU64(w, o.number.issued);
    for (uint8_t b : o.number.service) w.U8(b);
    if (o.origin != RunOrigin::Daily) return;
    for (char c : o.day) w.U8(static_cast<uint8_t>(c));
    w.U32(o.dailySeed);
}

// "YYYY-MM-DD" in digits; the service says which day it is, the file only its form.
bool IsDailyDate(const DailyDate& day) {
    for (size_t i = 0; i < day.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? day[i] != '-' : (day[i] < '0' || day[i] > '9')) return false;
    }
    return true;
}

// Why the origin cannot be read, or "" when it was.
std::string ReadOrigin(RecordReader& r, GameOrigin& o) {
    const uint8_t origin = r.U8();
    if (origin > static_cast<uint8_t>(RunOrigin::Daily)) return "unknown origin";
    o.origin = static_cast<RunOrigin>(origin);
    if (o.origin == RunOrigin::None) return "";
    for (uint8_t& b : o.player) b = r.U8();
    o.number.number = ReadU64(r);
    o.number.issued = ReadU64(r);
    for (uint8_t& b : o.number.service) b = r.U8();
    if (o.origin != RunOrigin::Daily) return "";
    for (char& c : o.day) c = static_cast<char>(r.U8());
    o.dailySeed = r.U32();
    // After a short read the day means nothing, so the empty answer lets DecodeRunFile report the
    // file as cut short.
    return !r.Ok() || IsDailyDate(o.day) ? "" : "the daily game's day is not a date";
}

} // namespace

std::vector<uint8_t> EncodeRunFile(const RunFile& run) {
    RecordWriter w;
    for (uint8_t c : kMagic) w.U8(c);
    w.U8(kFormat);
    // A longer version is cut to 32 characters, because DecodeRunFile refuses a greater length.
    const size_t chars = std::min(run.version.size(), kMostVersionChars);
    w.U8(static_cast<uint8_t>(chars));
    for (size_t i = 0; i < chars; ++i) w.U8(static_cast<uint8_t>(run.version[i]));
    w.U32(run.seed);
    w.I32(run.firstLevel);
    w.U32(run.startTick);
    w.I32(run.claimedScore);
    w.U32(run.frames);
    w.U8(static_cast<uint8_t>(run.end));
    WriteOrigin(w, run.origin);
    // compressBound gives the worst case; compress2 then sets packedSize to the bytes really used,
    // and the resize below trims the rest.
    uLongf packedSize = compressBound(run.ops.size());
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, run.ops.data(), run.ops.size(), 9) != Z_OK)
        packedSize = 0;
    packed.resize(packedSize);
    w.U32(static_cast<uint32_t>(run.ops.size()));
    w.U32(static_cast<uint32_t>(packed.size()));
    std::vector<uint8_t> out = w.Bytes();
    out.insert(out.end(), packed.begin(), packed.end());
    // The sum covers the header as well as the packed operations, so damage in either can be found
    // on reading.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, out.data(), static_cast<uInt>(out.size())));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return out;
}

RunFileRead DecodeRunFile(std::span<const uint8_t> bytes) {
    const auto fail = [](std::string why) { return RunFileRead{std::nullopt, std::move(why)}; };
    if (bytes.size() > kRunMostFileBytes) return fail("larger than a recording can be");
    // Keeps the subtraction on the next line from wrapping below zero.
    if (bytes.size() < 4) return fail("not a run recording");
    const auto body = bytes.first(bytes.size() - 4);
    RecordReader r(body);
    for (uint8_t c : kMagic)
        if (r.U8() != c || !r.Ok()) return fail("not a run recording");
    const uint8_t format = r.U8();
    if (format < kFormatWithoutOrigin || format > kFormat)
        return fail("recording format " + std::to_string(format) + " is not known");
    RunFile run;
    const uint8_t chars = r.U8();
    if (chars > kMostVersionChars) return fail("version too long");
    for (uint8_t i = 0; i < chars; ++i) {
        const uint8_t c = r.U8();
        if (c < 0x20 || c > 0x7e) return fail("version is not text");
        run.version.push_back(static_cast<char>(c));
    }
    run.seed = r.U32();
    run.firstLevel = r.I32();
    run.startTick = r.U32();
    run.claimedScore = r.I32();
    run.frames = r.U32();
    const uint8_t end = r.U8();
    // The first format has no origin bytes at all: its operation lengths follow the end byte
    // directly, and run.origin keeps its default.
    if (format != kFormatWithoutOrigin)
        if (std::string why = ReadOrigin(r, run.origin); !why.empty()) return fail(why);
    const uint32_t opBytes = r.U32(), packedBytes = r.U32();
    // One test covers all the reads above; the end value and the lengths are judged only after it.
    if (!r.Ok()) return fail("cut short");
    if (end > static_cast<uint8_t>(RunEnd::Left)) return fail("unknown end");
    run.end = static_cast<RunEnd>(end);
    if (run.frames > kRunMostFrames) return fail("longer than four hours of play");
    if (opBytes > kRunMostOpBytes) return fail("operations too long");
    // The packed operations must reach exactly to the check sum, with no bytes left over.
    if (packedBytes != body.size() - r.Position()) return fail("packed length does not match");
    RecordReader tail(bytes.last(4));
    if (tail.U32() != static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))))
        return fail("damaged (its check sum does not match)");
    // opBytes has passed its limit by now, which bounds this buffer, and uncompress must fill it
    // exactly.
    run.ops.resize(opBytes);
    uLongf unpacked = opBytes;
    const uint8_t* packed = body.data() + r.Position();
    if (uncompress(run.ops.data(), &unpacked, packed, packedBytes) != Z_OK || unpacked != opBytes)
        return fail("operations damaged");
    return {std::move(run), {}};
}

std::optional<RunEvent> RunCursor::Fail(std::string why) {
    // The position is noted before at_ jumps to the end. That jump makes later calls of Next
    // return nothing as well, so error_ is what tells a failure from the ordinary end.
    error_ = std::move(why) + " at byte " + std::to_string(at_);
    at_ = ops_.size();
    return std::nullopt;
}

std::optional<RunEvent> RunCursor::Next() {
    uint32_t shift = 0;
    const auto move = [&](uint8_t actions) {
        // Unsigned sums wrap, so a negative shift works too: -3 is added as 4294967293 and leaves
        // the tick three milliseconds lower.
        tick_ += kRunFrameMs + shift;
        ++frames_;
        return RunEvent{RunEvent::Move, tick_, actions, 0};
    };
    while (at_ < ops_.size()) {
        const uint8_t op = ops_[at_++];
        if (op < 0x80) return move(op);
        if (op == kOpShift) {
            const auto d = ReadNumber(ops_, at_);
            if (!d || *d > Zigzag(INT32_MIN)) return Fail("bad clock shift");
            // A shift yields no event of its own: consecutive ones add up and wait for the move,
            // hold, build or reload after them.
            shift += static_cast<uint32_t>(Unzigzag(*d));
            continue;
        }
        switch (op) {
        case kOpWideMove:
            // Each frame has one way of being written.
            if (at_ >= ops_.size() || ops_[at_] < 0x80) return Fail("bad wide frame");
            return move(ops_[at_++]);
        case kOpHold: {
            const auto n = ReadNumber(ops_, at_);
            if (!n || *n == 0 || *n > kRunMostFrames) return Fail("bad standing frames");
            // The event carries the tick of the last standing frame, with the count as its value;
            // the first stood n - 1 steps earlier.
            tick_ += shift + static_cast<uint32_t>(*n * kRunFrameMs);
            frames_ += *n;
            return RunEvent{RunEvent::Hold, tick_, 0, *n};
        }
        case kOpBuild:
            // A build counts no frame and takes no step, so the clock moves by the shift alone.
            tick_ += shift;
            return RunEvent{RunEvent::Build, tick_, 0, 0};
        case kOpReload:
            if (at_ >= ops_.size() || ops_[at_] > 1) return Fail("bad reload");
            tick_ += shift;
            return RunEvent{RunEvent::Reload, tick_, 0, ops_[at_++]};
        case kOpHash: {
            if (ops_.size() - at_ < 8) return Fail("hash cut short");
            uint64_t h = 0;
            for (int i = 0; i < 8; ++i) h |= static_cast<uint64_t>(ops_[at_++]) << (8 * i);
            return RunEvent{RunEvent::Hash, tick_, 0, h};
        }
        case kOpEnd:
            if (at_ >= ops_.size() || ops_[at_] < 1 || ops_[at_] > 2) return Fail("bad end");
            return RunEvent{RunEvent::End, tick_, 0, ops_[at_++]};
        default:
            return Fail("unknown operation " + std::to_string(op));
        }
    }
    if (shift != 0) return Fail("clock shift at the end");
    return std::nullopt;
}

// Seven bits go in each byte, lowest first, and the top bit says that more follow: 300 becomes
// 0xAC 0x02, while a value below 128 takes one byte.
void AppendNumber(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

std::optional<uint64_t> ReadNumber(std::span<const uint8_t> in, size_t& at) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= in.size()) return std::nullopt;
        const uint8_t b = in[at++];
        // Nine bytes have filled 63 bits, so the tenth may hold only the last one; a larger byte
        // would overflow or ask for an eleventh.
        if (shift == 63 && b > 1) return std::nullopt;
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return v;
    }
    return std::nullopt;
}
