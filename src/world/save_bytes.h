// Little-endian field writers and readers for the saved-game records, and the 10-byte
// x87 extended format the records keep their reals in.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The 10 bytes of an 80-bit x87 extended real: the 64-bit significand (explicit integer
// bit), then 15 bits of biased exponent and the sign. Built from the value's parts, not
// from its memory, so it does not depend on how this compiler lays out long double.
std::array<uint8_t, 10> EncodeExtended(long double v);
long double DecodeExtended(std::span<const uint8_t, 10> b);

// Where a writer's bytes go: kept, for a file...
class ByteBuffer {
  public:
    void Put(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    void Put(uint8_t b) { bytes_.push_back(b); }
    void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

// ... or taken into a 64-bit FNV-1a digest as they come, for a hash of what a file would
// hold without the file.
class Fnv64 {
  public:
    void Put(std::span<const uint8_t> b) {
        for (uint8_t x : b) Put(x);
    }
    void Put(uint8_t b) { h_ = (h_ ^ b) * 0x100000001b3ull; }
    void Zeros(size_t n) {
        for (size_t i = 0; i < n; ++i) Put(uint8_t{0});
    }
    uint64_t Digest() const { return h_; }

  private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

// Appends fields to a record, little-endian; pads with zeros.
template <class Out> class FieldWriter {
  public:
    void U8(uint8_t v) { out_.Put(v); }
    void I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                              static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
        out_.Put(b);
    }
    void U32(uint32_t v) { I32(static_cast<int32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Ext(long double v) { out_.Put(EncodeExtended(v)); }
    void Pad(size_t n) { out_.Zeros(n); }
    // A string[10]: the length byte, then ten character bytes.
    void Short(uint8_t length, std::span<const char, 10> chars) {
        U8(length);
        for (char c : chars) U8(static_cast<uint8_t>(c));
    }

    // The reader has the same calls, so one list of fields serves both directions.
    void Field(uint8_t v) { U8(v); }
    void Field(int32_t v) { I32(v); }
    void Field(uint32_t v) { U32(v); }
    void Field(float v) { F32(v); }
    void Field(long double v) { Ext(v); }

    const Out& Output() const { return out_; }

  private:
    Out out_;
};

// A record's bytes.
class RecordWriter : public FieldWriter<ByteBuffer> {
  public:
    size_t Size() const { return Output().Bytes().size(); }
    const std::vector<uint8_t>& Bytes() const { return Output().Bytes(); }
};

// The digest of records' bytes.
using HashWriter = FieldWriter<Fnv64>;

// Reads fields of one record in order; reading past its end marks it failed and gives
// zeros.
class RecordReader {
  public:
    explicit RecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t U8();
    int32_t I32();
    uint32_t U32() { return static_cast<uint32_t>(I32()); }
    float F32();
    long double Ext();
    void Skip(size_t n);
    void Short(uint8_t& length, std::array<char, 10>& chars);

    // The writer's calls, reading into the field.
    void Field(uint8_t& v) { v = U8(); }
    void Field(int32_t& v) { v = I32(); }
    void Field(uint32_t& v) { v = U32(); }
    void Field(float& v) { v = F32(); }
    void Field(long double& v) { v = Ext(); }
    void Pad(size_t n) { Skip(n); }

    bool Ok() const { return ok_; }
    size_t Position() const { return pos_; }

  private:
    std::span<const uint8_t> Take(size_t n);

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};
