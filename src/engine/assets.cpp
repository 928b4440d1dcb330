// Loading pictures, meshes and fonts, each once per file (or memory id). A file that
// cannot be read still gives an object the game can use: it draws nothing.
#include "engine/impl.h"

#include <SDL_image.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return {};
    return bytes;
}

bool endsWithNoCase(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i])
            return false;
    return true;
}

SurfacePtr surfaceFromPixels(const PixelImage& img) {
    SurfacePtr s(
        SDL_CreateRGBSurfaceWithFormat(0, img.width, img.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return s;
    for (int y = 0; y < img.height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                    img.argb.data() + size_t(y) * size_t(img.width), size_t(img.width) * 4);
    return s;
}

// PNG, JPEG (through SDL_image) or our DDS reader, always ending as ARGB8888.
SurfacePtr decodeImage(std::span<const uint8_t> bytes, bool dds, std::string& error) {
    if (dds) {
        auto parsed = parseDds(bytes);
        if (!parsed.value) {
            error = parsed.error;
            return {};
        }
        return surfaceFromPixels(*parsed.value);
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SurfacePtr raw(rw ? IMG_Load_RW(rw, 1) : nullptr);
    if (!raw) {
        error = IMG_GetError();
        return {};
    }
    SurfacePtr s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!s) error = SDL_GetError();
    return s;
}

bool looksLikeDds(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
}

} // namespace

std::shared_ptr<Image> Engine::Impl::imageFromFile(const std::string& file) {
    std::string path = resolve(file);
    if (auto it = imagesByPath.find(path); it != imagesByPath.end()) return it->second;
    auto image = std::make_shared<Image>();
    image->slot = imageSlots++;
    image->path = file;
    std::string error = "cannot read the file";
    if (auto bytes = readFile(path)) {
        ++decodes;
        image->surface =
            decodeImage(*bytes, endsWithNoCase(path, ".dds") || looksLikeDds(*bytes), error);
    }
    if (!image->surface) reportOnce(path, error);
    imagesByPath[path] = image;
    return image;
}

std::shared_ptr<Image> Engine::Impl::imageFromMemory(const void* data, int size, int id) {
    if (auto it = imagesByMemoryId.find(id); it != imagesByMemoryId.end()) return it->second;
    auto image = std::make_shared<Image>();
    image->slot = imageSlots++;
    std::string error = "no data";
    if (data && size > 0) {
        ++decodes;
        std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), size_t(size));
        image->surface = decodeImage(bytes, looksLikeDds(bytes), error);
    }
    if (!image->surface) reportOnce("texture in memory #" + std::to_string(id), error);
    imagesByMemoryId[id] = image;
    return image;
}

std::shared_ptr<const MeshData> Engine::Impl::meshFromFile(const std::string& file) {
    std::string path = resolve(file);
    if (auto it = meshesByPath.find(path); it != meshesByPath.end()) return it->second;
    std::shared_ptr<const MeshData> mesh;
    if (auto bytes = readFile(path)) {
        auto parsed = parseMesh(*bytes);
        if (parsed.value)
            mesh = std::make_shared<const MeshData>(std::move(*parsed.value));
        else
            reportOnce(path, parsed.error);
    } else {
        reportOnce(path, "cannot read the file");
    }
    meshesByPath[path] = mesh;
    return mesh;
}

std::shared_ptr<const MeshData> Engine::Impl::meshFromMemory(const void* data, int size, int id) {
    if (auto it = meshesByMemoryId.find(id); it != meshesByMemoryId.end()) return it->second;
    std::shared_ptr<const MeshData> mesh;
    auto parsed = data && size > 0 ? parseMesh({static_cast<const uint8_t*>(data), size_t(size)})
                                   : Parsed<MeshData>{{}, "no data"};
    if (parsed.value)
        mesh = std::make_shared<const MeshData>(std::move(*parsed.value));
    else
        reportOnce("mesh in memory #" + std::to_string(id), parsed.error);
    meshesByMemoryId[id] = mesh;
    return mesh;
}

const Glyph* Font::glyph(uint32_t codepoint) const {
    if (!data) return nullptr;
    int index = 0;
    if (codepoint < latin.size()) {
        index = latin[codepoint];
    } else if (auto it = others.find(codepoint); it != others.end()) {
        index = it->second;
    }
    return index ? &data->glyphs[size_t(index - 1)] : nullptr;
}

std::shared_ptr<Font> Engine::Impl::fontFromFile(const std::string& file) {
    std::string path = resolve(file);
    if (auto it = fontsByPath.find(path); it != fontsByPath.end()) return it->second;
    auto font = std::make_shared<Font>();
    fontsByPath[path] = font;
    auto bytes = readFile(path);
    if (!bytes) {
        reportOnce(path, "cannot read the file");
        return font;
    }
    auto parsed = parseWid(*bytes);
    if (!parsed.value) {
        reportOnce(path, parsed.error);
        return font;
    }
    auto data = std::make_shared<FontData>(std::move(*parsed.value));
    // The atlas becomes white pixels whose alpha is the glyph coverage, so the print
    // colour can tint it.
    SurfacePtr atlas(SDL_CreateRGBSurfaceWithFormat(
        0, int(data->atlasWidth), int(data->atlasHeight), 32, SDL_PIXELFORMAT_ARGB8888));
    if (!atlas) {
        reportOnce(path, SDL_GetError());
        return font;
    }
    for (uint32_t y = 0; y < data->atlasHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(atlas->pixels) +
                                                size_t(y) * size_t(atlas->pitch));
        for (uint32_t x = 0; x < data->atlasWidth; ++x)
            row[x] = uint32_t(data->coverage[size_t(y) * data->atlasWidth + x]) << 24 | 0xffffffu;
    }
    font->atlas = std::make_shared<Image>();
    font->atlas->slot = imageSlots++;
    font->atlas->path = file;
    font->atlas->surface = std::move(atlas);
    for (size_t i = 0; i < data->glyphs.size(); ++i) {
        uint32_t cp = data->glyphs[i].codepoint;
        if (cp < font->latin.size())
            font->latin[cp] = int(i + 1);
        else
            font->others[cp] = int(i + 1);
    }
    font->data = std::move(data);
    return font;
}

} // namespace engine
