/*
 * Reads files whole into memory and sets up what the stage shares: the main camera, the sprite
 * mesh and the sound effects. PrepareWorld has to run before MeshSprite, which builds its sprites
 * from the mesh copy and the camera stored there.
 */
#include "view/image_cache.h"

#include "core/asset_names.h"
#include "view/stage.h"

#include <fstream>
#include <string>

namespace {
// No picture or mesh of the game comes near this; a larger file is not one of ours.
constexpr std::uintmax_t MaxCachedFile = 256u << 20;
} // namespace

bool LoadFileToMemory(TMemFile& target, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    // Opened at the end to learn the size, which is checked before any memory is taken. tellg
    // gives -1 on failure, caught by the test for a negative size.
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uintmax_t>(size) > MaxCachedFile) return false;
    in.seekg(0, std::ios::beg);
    // The bytes go into a local buffer and are moved over only after a full read, so a failed read
    // cannot leave target half filled. An empty file counts as success and leaves target empty.
    std::vector<unsigned char> data(static_cast<size_t>(size), 0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) return false;
    target.Data = std::move(data);
    return true;
}

bool LoadAssetToMemory(Stage& P, TMemFile& target, const std::string& relative) {
    return LoadFileToMemory(target, P.AssetPath(relative));
}

Handle MeshSprite(Stage& P, int id) {
    const TMemFile& mesh = P.Assets.SpriteMeshData;
    return iSpriteCreateFromMemory(mesh.data(), mesh.Size(), 0, 0, id, P.Assets.MainCamera);
}

void LoadSounds(Stage& P) {
    struct SoundFile {
        Handle SharedAssets::*handle;
        const char* file;
    };
    // A new shared sound takes a field in SharedAssets and a row here; the loop does the rest.
    static constexpr SoundFile kSounds[] = {
        {&SharedAssets::MenuChangeSound, "sound/mainmenuchg.WAV"},
        {&SharedAssets::StepSound, "sound/step.WAV"},
        {&SharedAssets::ShotGunSound, "sound/shot_gun.WAV"},
        {&SharedAssets::ShotLaserSound, "sound/shot_laser.WAV"},
        {&SharedAssets::FireSound, "sound/fire.WAV"},
        {&SharedAssets::RailwaySound, "sound/railway.WAV"},
        {&SharedAssets::HitSound, "sound/hit.WAV"},
        {&SharedAssets::HeroDieSound, "sound/hero_die.WAV"},
    };
    for (const auto& sound : kSounds) P.Assets.*sound.handle = iSoundCreate(sound.file, 0);
}

void PrepareWorld(Stage& P) {
    SharedAssets& s = P.Assets;
    s.MainCamera = iCameraCreate(0, 0, 1.0f, 1.0f);
    s.CameraPos = {0, 0, -10};
    // CameraPos keeps a copy of the place given to the engine, so code that moves the camera has
    // to update both.
    iCameraLocationSet(s.MainCamera, s.CameraPos);
    iCameraFovSet(s.MainCamera, 45.0f);
    LoadAssetToMemory(P, s.SpriteMeshData, "data/sprite.x");
}
