// The builders of the block kinds the content tool's core knows: textures,
// levels, plain keyword files, positional sound lists, gizmo files, GUI
// files, scenes of named models and particle-type libraries.
#pragma once

#include "tools/content/Content.h"

struct PholmDataWriteScene;

namespace content {

// "texture": a procedural picture stored as a DXT DDS file.
bool BuildTexture(const Block& block, Files& files, Error* error);
// Where a texture block puts its DDS file.
std::string TexturePath(const std::string& name);
// "level": a level's scene, physics data and level text.
bool BuildLevel(const Block& block, Files& files, Error* error);
// "text": a keyword file written line by line as the block gives it.
bool BuildText(const Block& block, Files& files, Error* error);
// "sounds": a level's positional sound list (".sfx").
bool BuildSoundList(const Block& block, Files& files, Error* error);
// "gizmos": a level's gizmo file (".giz"), written by the game's gizmo code
// (Gizmos.cpp).
bool BuildGizmos(const Block& block, Files& files, Error* error);
// "gui": a GUI file (a text tree); its "begin" and "end" lines nest.
bool BuildGui(const Block& block, Files& files, Error* error);
// "scene": a scene file of named models (Scene.cpp).
bool BuildScene(const Block& block, Files& files, Error* error);
// "particles": a particle-type library (".ptl", version 50), written by the
// game's library writer (Particles.cpp).
bool BuildParticles(const Block& block, Files& files, Error* error);
// "font": a bitmap font of the built-in glyphs, ".qfn" and ".tex" (Fonts.cpp).
bool BuildFont(const Block& block, Files& files, Error* error);
// "lights" blocks: a lighting layer file (Lights.cpp).
bool BuildLights(const Block& block, Files& files, Error* error);
// "cutscene": a cutscene's text file and animation data (Cutscene.cpp).
bool BuildCutscene(const Block& block, Files& files, Error* error);
// "parts": a part file (".par", version 20) of part definitions and placed
// spawners (Parts.cpp).
bool BuildParts(const Block& block, Files& files, Error* error);
// "anm": a level's emitter animations (".anm", version 6) (Anims.cpp).
bool BuildAnims(const Block& block, Files& files, Error* error);
// "movie": a raw QMV1 movie of a grey gradient (Movies.cpp).
bool BuildMovie(const Block& block, Files& files, Error* error);
// "physics": a physics data file (".phm") of named box and sphere bodies
// (Physics.cpp).
bool BuildPhysics(const Block& block, Files& files, Error* error);
// The physics data block of the records, as the game's reader reads it;
// empty when it cannot be written.
std::vector<uint8_t> PhysicsBlockBytes(const PholmDataWriteScene& s);
// "bloom": a level's bloom zones (".bur", version 5) (Bloom.cpp).
bool BuildBloom(const Block& block, Files& files, Error* error);
// "scatter": a level's scatter placements (version 9) (Scatter.cpp).
bool BuildScatter(const Block& block, Files& files, Error* error);
// "music": a music track of plain notes, Ogg Vorbis (Music.cpp).
bool BuildMusic(const Block& block, Files& files, Error* error);

}  // namespace content
