// The fog colours at the camera: the near and the far colour as red, green
// and blue floats 0 to 1 each. The level's own two colours (its clear
// colours) until fog volumes blend at the camera; black without a level.
#pragma once

void Hud_FogColoursAtCamera(float out[6]);
