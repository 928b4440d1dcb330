// A run recording as the score service's verifier reads it: the file's reader, then the
// replay of what it read on a world of its own, cut to a few thousand frames so each input
// stays quick. Whatever the bytes, nothing may read out of bounds, leak or divide by zero,
// and every recording ends in a verdict.
#include "world/run_file.h"
#include "world/run_replay.h"
#include "world/world.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <vector>

namespace {

// The first byte says what the rest is, so the fuzzer reaches past the file's check sum and
// packing too: 0 a whole file; 1 a file without its check sum, which is added; 2 the
// operations alone, in a file of this version that claims as many frames as the replay
// here plays.
std::vector<uint8_t> FileOf(std::span<const uint8_t> in) {
    if (in.empty()) return {};
    const uint8_t mode = in[0] % 3;
    const auto rest = in.subspan(1);
    if (mode == 0) return {rest.begin(), rest.end()};
    if (mode == 1) {
        std::vector<uint8_t> file(rest.begin(), rest.end());
        const uint32_t crc = static_cast<uint32_t>(crc32(0, file.data(), uInt(file.size())));
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(crc >> (8 * i)));
        return file;
    }
    RunFile run;
    run.version = KORVANTA_VERSION;
    run.seed = 7;
    run.startTick = 1000;
    run.frames = 3000;
    run.end = RunEnd::Left;
    run.ops.assign(rest.begin(), rest.end());
    return EncodeRunFile(run);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file = FileOf({data, size});
    RunFileRead read = DecodeRunFile(file);
    if (!read.run) {
        if (read.error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    RunFile& run = *read.run;
    run.frames = std::min<uint32_t>(run.frames, 3000);
    // The file's own version, so the replay runs rather than stopping at the first check.
    run.version = KORVANTA_VERSION;
    World world(ReplayWorldConfig(run));
    RunReplay replay(world, run);
    const RunVerdict verdict = replay.Run();
    if (!replay.Ended() || verdict.Text().empty()) std::abort();
    return 0;
}
