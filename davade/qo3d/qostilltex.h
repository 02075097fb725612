// The still texture: a render texture of the screen's size into which the
// frame renderer copies a finished frame when asked, so that a later frame
// can show that picture (a screen transition holds it while a level loads).
#pragma once

#include <cstdint>

struct QoTexture;

// Makes the still texture once (a second call keeps the first), at the
// screen's size, and enters it in the texture table. The arena region
// [*cursor, end) is not used: the texture comes from the render-target pool.
// Returns its texture-table handle; 0 (nothing made) without a device or a
// screen size, or when the pool or the table is full.
int32_t QoStillTexCreate(uintptr_t* cursor, uintptr_t end);
// The still texture and its handle; null and 0 before it is made.
QoTexture* QoStillTexGet();
int32_t QoStillTexHandle();

// Asks for the next finished frame to be copied into the still texture
// (main thread). The render thread takes the request at its frame end.
void QoStillTexRequestCopy();
// Frames copied into the still texture since start.
uint32_t QoStillTexCopies();
// The render thread's step before the frame is presented: a waiting request
// copies the back buffer into the still texture and is cleared. Nothing
// without a request or a texture.
void QoStillTexFrameEnd();

void QoStillTexResetForTests();
