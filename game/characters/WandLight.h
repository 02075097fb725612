#pragma once
struct GameObject;
struct WorldInfo;
void WandLight_Update(WorldInfo* world, GameObject* character);
