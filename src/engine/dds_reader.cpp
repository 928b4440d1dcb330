/*
 * Turns an uncompressed 32-bit RGBA DDS file into packed ARGB pixels. The header is read strictly
 * front to back, each rejection returning an empty image with a reason. The four masks then become
 * Channel objects, which pull each colour out of a pixel and scale it to eight bits.
 */
#include "engine/byte_reader.h"
#include "engine/readers.h"

#include <bit>

namespace engine {
namespace {

constexpr uint32_t kAlphaPixels = 0x1, kFourCC = 0x4, kRgb = 0x40;
constexpr uint32_t kPitch = 0x8;
constexpr uint32_t kMaxSide = 16384;

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        int bits = std::popcount(m);
        // A full 32-bit mask is handled apart because shifting by 32 is undefined.
        max = bits >= 32 ? 0xffffffffu : (1u << bits) - 1;
    }
    // Rounds to nearest: mask 0xF800 has shift 11 and max 31, so a field of 16 gives (4080 + 15) /
    // 31 = 132.
    uint32_t to8(uint32_t px) const {
        if (mask == 0) return 0;
        return uint32_t((uint64_t((px & mask) >> shift) * 255 + max / 2) / max);
    }
};

} // namespace

Parsed<PixelImage> parseDds(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    if (!in.tag("DDS ")) return {{}, "no DDS magic"};
    if (in.u32() != 124) return {{}, "bad header size"};
    uint32_t flags = in.u32();
    uint32_t height = in.u32();
    uint32_t width = in.u32();
    uint32_t pitch = in.u32();
    in.take(4 + 4 + 11 * 4); // depth, mip count, reserved
    if (in.u32() != 32) return {{}, "bad pixel format size"};
    uint32_t pfFlags = in.u32();
    in.u32(); // four cc
    uint32_t bitCount = in.u32();
    // Separate declarators run left to right, so the masks are read in file order.
    Channel r(in.u32()), g(in.u32()), b(in.u32()), a(in.u32());
    in.take(4 * 5); // caps, caps2, caps3, caps4, reserved
    if (!in.ok()) return {{}, "short header"};
    if ((pfFlags & kFourCC) || (pfFlags & (kRgb | kAlphaPixels)) != (kRgb | kAlphaPixels) ||
        bitCount != 32)
        return {{}, "not uncompressed 32-bit RGBA"};
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return {{}, "bad size"};
    if (r.mask == 0 || g.mask == 0 || b.mask == 0 || a.mask == 0) return {{}, "bad masks"};
    uint64_t rowBytes = uint64_t(width) * 4;
    // A pitch shorter than a row is ignored.
    uint64_t stride = (flags & kPitch) && pitch >= rowBytes ? pitch : rowBytes;
    // The last row needs no padding: width 3, height 2, pitch 16 needs 16 + 12 = 28 bytes. Height
    // is at least 1 here, so the subtraction cannot wrap.
    if (in.remaining() < stride * (height - 1) + rowBytes) return {{}, "short pixel data"};
    auto pixels = in.take(in.remaining());

    PixelImage img;
    img.width = int(width);
    img.height = int(height);
    img.argb.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        size_t row = size_t(stride * y);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t px = readU32At(pixels, row + size_t(x) * 4);
            img.argb[size_t(y) * width + x] =
                a.to8(px) << 24 | r.to8(px) << 16 | g.to8(px) << 8 | b.to8(px);
        }
    }
    return {std::move(img), {}};
}

} // namespace engine
