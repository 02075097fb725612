// Level materials made from the textures of the "stuff" folder.
#pragma once

#include <cstdint>

struct QoPrimMtlHandle;

// Makes the prim material of the texture file "stuff\" + name (alpha blended,
// drawn in the vertex colours) into the holder and returns the texture's
// handle; 0, the holder empty, when the name is null, empty or too long, or
// the texture or the material cannot be made. Release both with
// Level_FreeStuffMaterial.
int32_t Level_LoadStuffMaterial(const char* name, QoPrimMtlHandle* out);
// The holder's material and the texture given back; both emptied.
void Level_FreeStuffMaterial(QoPrimMtlHandle* holder, int32_t* texture);
