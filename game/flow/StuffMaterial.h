// Level materials made from the textures of the "stuff" folder.
#pragma once

#include <cstdint>

struct QoPrimMtlHandle;

// The texture file "stuff\" + name loaded: its handle, 0 when the name is
// null, empty or too long or the texture cannot be loaded. It may be loaded
// on a loading thread; its material is made on the main thread
// (Level_MakeStuffMaterial).
int32_t Level_LoadStuffTexture(const char* name);
// Main thread: makes the prim material of the texture (alpha blended, drawn
// in the vertex colours) into the holder; false, the holder empty, when the
// texture is 0 or the material cannot be made. Release both with
// Level_FreeStuffMaterial.
bool Level_MakeStuffMaterial(int32_t texture, QoPrimMtlHandle* out);
// The holder's material (when it has one) and the texture given back; both
// emptied.
void Level_FreeStuffMaterial(QoPrimMtlHandle* holder, int32_t* texture);
