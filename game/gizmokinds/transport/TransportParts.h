// The level special objects the lift, platform and hatch kinds copy or draw.
#pragma once

class ZuboSpecial;
struct WorldInfo;

// The level special object of that name: one the level has listed (or a
// level set holds), else the level scene's special of that name, listed
// now; null when the level has none or the world has no special list.
ZuboSpecial* Transport_LevelSpecial(WorldInfo* world, const char* name);
