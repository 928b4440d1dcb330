// Loading pictures, meshes and fonts, each once per file (or memory id). A file that
// cannot be read still gives an object the game can use: it draws nothing.
#include "engine/impl.h"
#include "engine/media_libraries.h"
#include "engine/pictures_ahead.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <fstream>
#include <thread>

namespace engine {
namespace {

// Only s is lowered, so tail must be given in lower case: ".dds" matches "A.DDS", but ".DDS" would
// match nothing.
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
    // Copied row by row because SDL may pad its rows: pitch is the surface's row size in bytes,
    // while the source rows are packed at width * 4.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                    img.argb.data() + size_t(y) * size_t(img.width), size_t(img.width) * 4);
    return s;
}

// PNG, JPEG (through SDL_image) or our DDS reader, as 32-bit pixels with alpha.
SurfacePtr decodeImage(std::span<const uint8_t> bytes, bool dds, MediaLibraries& media,
                       std::string& error) {
    if (dds) {
        auto parsed = parseDds(bytes);
        if (!parsed.value) {
            error = parsed.error;
            return {};
        }
        return surfaceFromPixels(*parsed.value);
    }
    // Only PNG and JPEG need SDL_image; DDS pictures were handled above and still load when that
    // library is absent.
    const ImageCalls* image = media.image();
    if (!image) {
        error = media.imageError();
        return {};
    }
    // The stream reads straight from bytes without copying. The 1 passed to load makes it close
    // the stream, on failure as well, so it is not freed here.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SurfacePtr raw(rw ? image->load(rw, 1) : nullptr);
    if (!raw) {
        error = IMG_GetError();
        return {};
    }
    // A PNG with alpha already comes as 32-bit pixels the renderers take as they are.
    const Uint32 format = raw->format->format;
    // Either channel order is let through, so code that reads the decoded pixels must look at the
    // surface's format and not assume ARGB.
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888) return raw;
    SurfacePtr s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!s) error = SDL_GetError();
    return s;
}

// Goes by the content, for data in memory that has no file name and for DDS files under another
// extension.
bool looksLikeDds(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
}

SurfacePtr decodeFile(const std::string& path, MediaLibraries& media, std::string& error) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        error = "cannot read the file";
        return {};
    }
    return decodeImage(*bytes, endsWithNoCase(path, ".dds") || looksLikeDds(*bytes), media, error);
}

} // namespace

// In one read: a byte at a time through a stream buffer made reading the start's files
// a noticeable part of it.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path) {
    // Opened at the end so that tellg gives the size at once.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size < 0) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file gives an empty vector, which is a value; no value means that opening or
    // reading failed.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

// The map holds weak references: a picture is shared while something uses it, and once the last
// user is gone the next request makes a new Image with a new slot.
std::shared_ptr<Image> Engine::Impl::imageFromFile(const std::string& file) {
    std::string path = resolve(file);
    if (auto it = imagesByPath.find(path); it != imagesByPath.end())
        if (auto image = it->second.lock()) return image;
    auto image = std::make_shared<Image>();
    image->slot = imageSlots++;
    image->path = file;
    image->name = path;
    // A missing file is reported when the game asks for it; its pixels wait for a drawing.
    if (std::ifstream(path, std::ios::binary).good()) {
        // The decoder holds the ahead-of-time pictures weakly, so a waiting image does not keep
        // their pixels alive. It captures the set that exists now: an image made before
        // decodeAhead reads its file itself, as does one whose path the set does not hand over.
        image->decode = [path, media = media,
                         ahead = std::weak_ptr(ahead)](std::string& error) -> SurfacePtr {
            if (auto pictures = ahead.lock())
                if (auto pixels = pictures->take(path, error)) return std::move(*pixels);
            return decodeFile(path, *media, error);
        };
    } else {
        // Marked failed at once, so decodeImages skips it and the file is not tried again for this
        // Image.
        image->failed = true;
        reportOnce(path, "cannot read the file");
    }
    imagesByPath[path] = image;
    return image;
}

// The id alone is the key: while the earlier picture lives, the same id returns it and the new
// data is ignored.
std::shared_ptr<Image> Engine::Impl::imageFromMemory(const void* data, int size, int id) {
    if (auto it = imagesByMemoryId.find(id); it != imagesByMemoryId.end())
        if (auto image = it->second.lock()) return image;
    auto image = std::make_shared<Image>();
    image->slot = imageSlots++;
    image->name = "texture in memory #" + std::to_string(id);
    if (data && size > 0) {
        // Our own copy: the caller's memory may be gone when the picture is first drawn.
        auto bytes = std::make_shared<const std::vector<uint8_t>>(
            static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        // The copy is held by the decoder itself, so the picture can be decoded again after its
        // surface has been let go.
        image->decode = [bytes, media = media](std::string& error) {
            return decodeImage(*bytes, looksLikeDds(*bytes), *media, error);
        };
    } else {
        image->failed = true;
        reportOnce(image->name, "no data");
    }
    imagesByMemoryId[id] = image;
    return image;
}

// Decodes on first use. Null when the picture has failed, now or before.
SDL_Surface* Engine::Impl::pixels(Image& image) {
    if (!image.surface) decodeImages({&image});
    return image.surface.get();
}

void Engine::Impl::decodeImages(std::vector<Image*> images) {
    // Leaves only pictures that still need work. The pointers themselves must not be null.
    std::erase_if(images, [](const Image* i) { return i->surface || i->failed || !i->decode; });
    // Sorting brings equal pointers together for unique. A picture left in twice could be decoded
    // by both threads at once, each writing the same surface.
    std::sort(images.begin(), images.end());
    images.erase(std::unique(images.begin(), images.end()), images.end());
    // Two at a time where there are several (a new screen, a level's first drawing): the
    // readers and decoders share nothing.
    std::vector<std::string> errors(images.size());
    // Each next++ hands out an index once, so with three pictures one thread may take 0 and 2 and
    // the other 1. Every index has its own surface and error string, so no lock is needed.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < images.size(); i = next++)
            images[i]->surface = images[i]->decode(errors[i]);
    };
    std::thread helper;
    // A single picture is not worth a thread. With more, the calling thread works beside the
    // helper.
    if (images.size() > 1) helper = std::thread(work);
    work();
    // Must come before the results are read, and before images, errors and next go out of scope,
    // since the helper uses them by reference.
    if (helper.joinable()) helper.join();
    for (size_t i = 0; i < images.size(); ++i) {
        Image* image = images[i];
        const std::string& error = errors[i];
        // The counter, the sizes and the reports are handled after the join, on the calling thread
        // alone. Failed attempts count as decodes too.
        ++decodes;
        if (image->surface) {
            image->width = image->surface->w;
            image->height = image->surface->h;
        } else {
            image->failed = true;
            reportOnce(image->name, error);
        }
    }
}

// Call it before the images are made, because their decoders capture the set present at that
// moment. Paths are resolved here as in imageFromFile, so that both sides use the same key.
void Engine::Impl::decodeAhead(const std::vector<std::string>& files) {
    if (config.backend != Backend::Sdl) return;
    std::vector<std::string> paths;
    for (const auto& file : files) paths.push_back(resolve(file));
    ahead = std::make_shared<PicturesAhead>(
        std::move(paths), [media = media](const std::string& path, std::string& error) {
            return decodeFile(path, *media, error);
        });
}

// Unlike pictures, meshes are cached for good. A failed one is stored as null, so a bad file is
// read and reported once and later calls return null directly.
std::shared_ptr<const MeshData> Engine::Impl::meshFromFile(const std::string& file) {
    std::string path = resolve(file);
    if (auto it = meshesByPath.find(path); it != meshesByPath.end()) return it->second;
    std::shared_ptr<const MeshData> mesh;
    if (auto bytes = readWholeFile(path)) {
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

// Cached by id alone like pictures in memory, and a null result is remembered: valid data passed
// later under the same id is not looked at.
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

// The tables hold the glyph's place plus one, so 0 means no glyph: a stored 1 is glyphs[0]. Low
// code points are looked up in the array, the rest in the map.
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
    // Stored before the file is read, so a font that fails is cached too. It has no data, and
    // glyph returns null for every character.
    fontsByPath[path] = font;
    auto bytes = readWholeFile(path);
    if (!bytes) {
        reportOnce(path, "cannot read the file");
        return font;
    }
    auto parsed = parseWid(*bytes);
    if (!parsed.value) {
        reportOnce(path, parsed.error);
        return font;
    }
    // Shared by the font and its atlas decoder, so the atlas can be built at any later drawing.
    auto data = std::make_shared<const FontData>(std::move(*parsed.value));
    font->atlas = std::make_shared<Image>();
    font->atlas->slot = imageSlots++;
    font->atlas->path = file;
    font->atlas->name = path;
    // The atlas becomes white pixels whose alpha is the glyph coverage, so the print
    // colour can tint it.
    font->atlas->decode = [data](std::string& error) {
        SurfacePtr atlas(SDL_CreateRGBSurfaceWithFormat(
            0, int(data->atlasWidth), int(data->atlasHeight), 32, SDL_PIXELFORMAT_ARGB8888));
        if (!atlas) {
            error = SDL_GetError();
            return atlas;
        }
        for (uint32_t y = 0; y < data->atlasHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(atlas->pixels) +
                                                    size_t(y) * size_t(atlas->pitch));
            // Coverage goes to the top byte over full white: 128 becomes 0x80ffffff, half
            // transparent, and 0 becomes 0x00ffffff.
            for (uint32_t x = 0; x < data->atlasWidth; ++x)
                row[x] =
                    uint32_t(data->coverage[size_t(y) * data->atlasWidth + x]) << 24 | 0xffffffu;
        }
        return atlas;
    };
    // If a code point occurs twice, the later glyph wins.
    for (size_t i = 0; i < data->glyphs.size(); ++i) {
        uint32_t cp = data->glyphs[i].codepoint;
        if (cp < font->latin.size())
            font->latin[cp] = int(i + 1);
        else
            font->others[cp] = int(i + 1);
    }
    // Moved only now, as the loop above still reads through data; the decoder has its own
    // reference.
    font->data = std::move(data);
    return font;
}

} // namespace engine
