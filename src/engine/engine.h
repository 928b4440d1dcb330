// The engine's operations as the game calls them: free functions that act on the
// engine bound to the calling thread (see EngineBinding in context.h). Handles are
// 32-bit integers; 0 is never a valid handle, and every operation on 0 or on a
// destroyed handle does nothing (readers return zero values).
//
// World units: x -16..16, y -12..12 fill the 800 x 600 view. Sprites are screen-space
// quads of 1.6 x 1.6 units times their scale, centred on their location.
#pragma once

#include "engine/types.h"

#include <cstdint>
#include <string>
#include <vector>

// Frame
void iExit();                                // end the host loop after this frame
void iRender();                              // draw the scene now (loading screens)
void iEscEnable(int enable);                 // 0: Esc does not end the engine
void iFrqSet(float seconds);                 // fixed frame step
void iScreenWipe(float r, float g, float b); // clear colour behind everything

// Camera (only one is ever made; particles are seen through it)
Handle iCameraCreate(int x, int y, float width, float height);
void iCameraLocationSet(Handle camera, const TVector3& location);
void iCameraFovSet(Handle camera, float degrees);

// Textures. Paths are relative to the asset root, with '/' or '\' separators.
Handle iTextureCreate(const std::string& file);
Handle iTextureCreateFromMemory(const void* data, int size, int id);
void iTextureDestroy(Handle texture);
void iTextureMipLevelsSet(int levels);

// Sprites
Handle iSpriteCreate(const std::string& meshFile, Handle camera);
Handle iSpriteCreateFromMemory(const void* data, int size, int, int, int id, Handle camera);
void iSpriteDestroy(Handle sprite);
void iSpriteShow(Handle sprite);
void iSpriteHide(Handle sprite);
void iSpriteLocationSet(Handle sprite, const TVector2& location);
void iSpriteScaleSet(Handle sprite, const TVector2& scale);
TVector2 iSpriteLocation(Handle sprite);
void iSpriteTextureSet(Handle sprite, Handle texture);
void iSpriteTextureSwap(Handle sprite, Handle texture); // toggles texture in the sprite's list
void iSpriteColorSet(Handle sprite, float r, float g, float b, float a);
void iSpritePrioritySet(Handle sprite, int priority); // lower is in front; default 1
void iSpriteOrientationSet(Handle sprite, float degrees);
void iSpriteTextureModeSet(Handle sprite, int mode);
void iSpriteMipFilterModeSet(Handle sprite, int mode);

// For a moment, a sprite or the whole view looks other than the game set it; the game reads
// back nothing of it (places, colours and everything else stay as set), so what it shows
// can never change what the game does. Both fade out over `ms` of the engine's clock.
// The sprite's picture is drawn tinted towards the colour and lit by it.
void iSpriteFlash(Handle sprite, float r, float g, float b, int ms);
// Everything drawn shakes by up to `units` world units; a weaker shake does not cut a
// stronger one under way short.
void iViewShake(float units, int ms);

// Particles: a system owns the particles, its emitters make them.
Handle iParticleCreate(const std::string& textureFile, int capacity);
void iParticleDestroy(Handle particle);
void iParticleShow(Handle particle);
void iParticleHide(Handle particle);
// Mode 1: additive glow, as for flames: each particle is born a little off the emitter and
// with a brightness of its own, and the overlapping particles add up.
void iParticleRenderModeSet(Handle particle, int mode);
void iParticleGravitySet(Handle particle, const TVector3& gravity);
void iParticleAirResistanceSet(Handle particle, float resistance);
void iParticleColorSet(Handle particle, const TVector3& birth, const TVector3& death);
void iParticleLifeTimeSet(Handle particle, float seconds);
void iParticleEnvMapCasterAdd(Handle particle);
Handle iParticleEmitterCreate(Handle particle);
void iParticleEmitterDestroy(Handle emitter);
void iParticleEmitterLocationSet(Handle emitter, const TVector3& location);
void iParticleEmitterDirectionSet(Handle emitter, const TVector3& from, const TVector3& to);
void iParticleEmitterSpeedSet(Handle emitter, float from, float to);
void iParticleEmitterScaleSet(Handle emitter, const TVector2& birth, const TVector2& death);
// A flow of `count` particles per 100 ms of game time, reckoned from the emitter's previous
// emit (at most 100 ms back); the first emit gives `count` at once. `strength` scales
// the speed.
void iParticleEmitterEmit(Handle emitter, float count, float strength);
// `count` particles at once, whenever it was last called; the flow of iParticleEmitterEmit
// goes on as it was.
void iParticleEmitterBurst(Handle emitter, int count, float strength);

// Text: printed texts live until iPrintsHide. Scale 1 makes a capital one unit tall.
Handle iFontCreate(const std::string& file, Handle camera);
// `position` is the top-left of the text; each character advances by its own width plus
// `spacing` times the x scale.
void iPrint(const std::string& text, const TVector2& position, const TVector2& scale, float spacing,
            Handle font);
// The text block is centred on the middle of the view, its capitals centred vertically, and
// moved from there by `nudge` view pixels (x right, y up); each character advances by
// `advance` times its own width (1: the font's own spacing).
void iPrintCentered(const std::string& text, const TVector2& nudge, const TVector2& scale,
                    float advance, Handle font, int flags);
// How far iPrint's text reaches to the right of its position (the widest line), in world
// units; 0 without the font.
float iTextWidth(const std::string& text, const TVector2& scale, float spacing, Handle font);
void iPrintColorSet(float r, float g, float b, float a);
void iPrintsHide();

// Sound
Handle iSoundCreate(const std::string& file, int flags);
Handle iSoundOggCreate(const std::string& file, int, int);
void iSoundPlayNow(Handle sound, int loop); // from the start; loop -1 repeats endlessly
void iSoundPlay(Handle sound, int loop);    // starts unless already playing
int iSoundPlaying(Handle sound);
void iSoundStop(Handle sound, int flags);
void iSoundDestroy(Handle sound);

// Input: DirectInput scan codes; a click is a key that went down this frame.
int iKeyDown(int scanCode);
int iKeyClick(int scanCode);
// A key that went down, with the text the system typed for it (UTF-8, "" for none: an
// arrow, a key the backend types nothing for). Text typed with no key of its own has scan
// code 0. A key the system repeats while it is held is no stroke.
struct KeyStroke {
    int scanCode = 0;
    std::string text;
    bool operator==(const KeyStroke&) const = default;
};
// This frame's strokes, in the order the keys went down: typing loses none, however many
// keys go down between two frames.
std::vector<KeyStroke> iKeyStrokes();
float iMouseX(); // 0..1 across the view
float iMouseY(); // 0..1 down the view
int iMouseButtonClick(int button);
void iMouseReset(const TVector2& position);
void iWindowsMouseHide(int hide);
double iSystemTimer(); // seconds

// Platform clock in milliseconds, from the same clock as iSystemTimer.
uint32_t GetTickCount();
