// Byte layouts of every file the generator writes. All multi-byte fields are little-endian.
#pragma once

#include "canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
  public:
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void tag(const char* four) { out_.insert(out_.end(), four, four + 4); }
    void raw(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
    Bytes take() { return std::move(out_); }

  private:
    Bytes out_;
};

Bytes encodePng(cairo_surface_t* s);
Bytes encodeJpeg(cairo_surface_t* s, int quality);
// Uncompressed 32-bit DDS from a Cairo ARGB32 picture (alpha kept straight, not premultiplied).
Bytes encodeDds(cairo_surface_t* s);
// 16-bit PCM mono WAV.
Bytes encodeWav(const std::vector<float>& samples, int rate);
// Interleaved stereo float samples in -1..1 to Ogg Vorbis.
Bytes encodeOgg(const std::vector<float>& left, const std::vector<float>& right, int rate,
                float quality);
// The unit quad every sprite is drawn with.
Bytes spriteMesh();

} // namespace assetgen
