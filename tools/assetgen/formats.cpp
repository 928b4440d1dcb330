/*
 * Turns finished Cairo pictures and float audio into complete files held in memory: PNG, JPEG,
 * DDS, WAV and Ogg Vorbis, plus a small text mesh. JPEG and DDS first go through straightRgba,
 * which undoes Cairo's premultiplied alpha, while PNG is left to Cairo's own writer. Formats with
 * a simple layout are written field by field with ByteWriter, so field order is the format.
 * Library encoders deliver their output in pieces, which are appended to one buffer; a failure
 * they report at the checked calls throws.
 */
#include "formats.h"

// The one translation unit that holds stb_image_write; its own code is not ours to warn about.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image_write.h>
#pragma GCC diagnostic pop
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {
namespace {

// Cairo keeps premultiplied native-endian ARGB; returns straight RGBA bytes.
std::vector<uint8_t> straightRgba(cairo_surface_t* s) {
    // Cairo may still hold pending drawing; the pixels may be read directly only after a flush.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which may exceed w * 4. Reading whole 32-bit words makes
        // the shifts below right on either byte order.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t px = row[x];
            uint32_t a = px >> 24;
            uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
            // Undoes the premultiplication with rounding: red 64 at alpha 128 gives (64 * 255 +
            // 64) / 128 = 128. Alpha 0 would divide by zero and alpha 255 needs no change, so both
            // are left as they are.
            if (a > 0 && a < 255) {
                r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
            }
            uint8_t* o = &out[(size_t(y) * w + x) * 4];
            o[0] = uint8_t(r);
            o[1] = uint8_t(g);
            o[2] = uint8_t(b);
            o[3] = uint8_t(a);
        }
    }
    return out;
}

// stb_image_write calls this repeatedly with small pieces, so it must append and never replace.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    auto* p = static_cast<uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// No straightRgba here: Cairo's PNG writer removes the premultiplication itself.
Bytes encodePng(cairo_surface_t* s) {
    Bytes out;
    if (cairo_surface_write_to_png_stream(s, appendPng, &out) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("PNG encoding failed");
    return out;
}

Bytes encodeJpeg(cairo_surface_t* s, int quality) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    auto rgba = straightRgba(s);
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // Opaque pictures by design; anything transparent is laid on black.
        uint32_t a = rgba[i * 4 + 3];
        // At alpha 255 the value is unchanged; 200 at alpha 128 becomes 100.
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = uint8_t(rgba[i * 4 + k] * a / 255);
    }
    Bytes out;
    if (!stbi_write_jpg_to_func(appendBytes, &out, w, h, 3, rgb.data(), quality))
        throw std::runtime_error("JPEG encoding failed");
    return out;
}

// The header is 128 bytes, the tag plus 124, and the reserved zeros count toward it: dropping one
// would shift every later field. Pixel rows follow from the top without padding, matching the
// pitch of w * 4.
Bytes encodeDds(cairo_surface_t* s) {
    constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPixelFormat = 0x1000,
                       kPitch = 0x8;
    constexpr uint32_t kAlphaPixels = 0x1, kRgb = 0x40, kTexture = 0x1000;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    auto rgba = straightRgba(s);
    ByteWriter out;
    out.tag("DDS ");
    out.u32(124);
    out.u32(kCaps | kHeight | kWidth | kPixelFormat | kPitch);
    out.u32(uint32_t(h));
    out.u32(uint32_t(w));
    out.u32(uint32_t(w) * 4); // pitch
    out.u32(0);               // depth
    out.u32(0);               // mip map count
    for (int i = 0; i < 11; ++i) out.u32(0);
    out.u32(32); // pixel format size
    out.u32(kRgb | kAlphaPixels);
    out.u32(0); // four cc
    out.u32(32);
    // Masks for red, green, blue and alpha, in that order. They must agree with how the pixels are
    // packed below.
    out.u32(0x00ff0000);
    out.u32(0x0000ff00);
    out.u32(0x000000ff);
    out.u32(0xff000000);
    out.u32(kTexture);
    for (int i = 0; i < 4; ++i) out.u32(0);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint8_t* p = &rgba[i * 4];
        // Packed as 0xAARRGGBB and written little-endian, so the file holds B, G, R, A. Opaque red
        // is 0xffff0000, stored as 00 00 ff ff.
        out.u32(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    return out.take();
}

Bytes encodeWav(const std::vector<float>& samples, int rate) {
    ByteWriter out;
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.tag("RIFF");
    // The size counts everything after this field: 4 for WAVE, 24 for the format chunk and 8 for
    // the data chunk's header make 36. For 1000 samples it is 2036.
    out.u32(36 + dataBytes);
    out.tag("WAVE");
    out.tag("fmt ");
    out.u32(16);
    out.u16(1); // PCM
    out.u16(1); // mono
    out.u32(uint32_t(rate));
    // Bytes per second: one channel of two bytes. This, the block size and the bit depth below
    // must change together.
    out.u32(uint32_t(rate) * 2);
    out.u16(2);
    out.u16(16);
    out.tag("data");
    out.u32(dataBytes);
    for (float v : samples) {
        // Without the clamp a loud sample would wrap around in 16 bits. The scale is symmetric: 1
        // gives 32767, -1 gives -32767 and 0.5 rounds to 16384.
        float c = std::clamp(v, -1.0f, 1.0f);
        out.u16(uint16_t(int16_t(std::lround(c * 32767.0f))));
    }
    return out.take();
}

Bytes encodeOgg(const std::vector<float>& left, const std::vector<float>& right, int rate,
                float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0)
        throw std::runtime_error("Vorbis encoder refused its settings");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "korvanta assetgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4b4f5256); // fixed serial: identical bytes on every run
    Bytes out;
    auto put = [&](const ogg_page& pg) {
        out.insert(out.end(), pg.header, pg.header + pg.header_len);
        out.insert(out.end(), pg.body, pg.body + pg.body_len);
    };
    ogg_packet hdr, hdrComm, hdrCode;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
    // Vorbis requires its three header packets first and in this order. The flush after them
    // closes their last page early, so that audio starts on a fresh one.
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdrComm);
    ogg_stream_packetin(&os, &hdrCode);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) put(og);

    const size_t chunk = 4096;
    // The shorter channel sets the length; extra samples of the longer one are dropped.
    size_t n = std::min(left.size(), right.size());
    bool eos = false;
    // The loop ends with the last Ogg page, not with the last sample. For 10000 samples the counts
    // are 4096, 4096, 1808 and then 0.
    for (size_t pos = 0; !eos;) {
        size_t count = std::min(chunk, n - pos);
        if (count == 0) {
            // Writing zero samples tells the encoder that the input has ended, which lets it emit
            // the final blocks and mark the closing page.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(count));
            std::copy(left.begin() + pos, left.begin() + pos + count, buf[0]);
            std::copy(right.begin() + pos, right.begin() + pos + count, buf[1]);
            vorbis_analysis_wrote(&vd, int(count));
            pos += count;
        }
        // Input chunks and encoder blocks do not line up, so one write may yield no block or
        // several; all that are ready must be drained here.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // With no packet passed in, the result goes through the bitrate manager, which hands
            // out the packets below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // Torn down in reverse order of setup; vi goes last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Each vertex line holds a position and then a pair running from 0 to 1, whose second value is 0
// along the upper edge. The two triangles share the diagonal from vertex 0 to 2.
Bytes spriteMesh() {
    std::string text = "KORVANTA-MESH 1\n"
                       "vertices 4\n"
                       "-0.8 0.8 0 0 0\n"
                       "0.8 0.8 0 1 0\n"
                       "0.8 -0.8 0 1 1\n"
                       "-0.8 -0.8 0 0 1\n"
                       "triangles 2\n"
                       "0 1 2\n"
                       "0 2 3\n";
    return Bytes(text.begin(), text.end());
}

} // namespace assetgen
