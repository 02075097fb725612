// Specials drawn by the level's fader pass instead of the scene: each fades
// with the animation of another special, or with the game camera's distance.
// A level lists them in the "faders" section of its level text:
//     fader <special> [while_animating <special>] [draw_at <special>] [fade_up]
// Main thread only.
#pragma once

struct WorldInfo;

// Reads the "faders" section into the level buffer (LevelFader records,
// game/levels/LevelStartRelease.h): world->faders and world->faderCount.
// Without a level scene, a section or a valid line the list stays null.
void Faders_Load(WorldInfo* world, const char* levelText);
// Hides every fader's special from the scene's own draw.
void Faders_HideAll(WorldInfo* world);
// Draws every fader with its alpha.
void Faders_Draw(WorldInfo* world);
