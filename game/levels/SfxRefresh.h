// Refreshing a level's per-level sound and particle lists after its gizmos
// changed.
#pragma once

struct WorldInfo;

// The lists are built once at the level load so far; nothing is refreshed.
void Level_RefreshSfxLists(WorldInfo* world);
