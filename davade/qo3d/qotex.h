// Texture loading into a caller's memory window.
//
// The loader itself is installed by the render device through a hook table;
// without one every load fails. Tests install recording loaders.
#pragma once

#include <cstdint>

struct QoTexture;

struct QoTexHooks {
    // (path, cursor, end): loads the texture file into the window from the
    // cursor, moving the cursor past what it used; the texture or null.
    QoTexture* (*loadToArena)(const char* path, uintptr_t* cursor, uintptr_t* end);
};

// Loads a texture file into the window; null when it cannot be loaded.
QoTexture* QoTexLoadToArena(const char* path, uintptr_t* cursor, uintptr_t* end);

// Installs the hook table (copied); null removes it.
void QoTexSetHooks(const QoTexHooks* hooks);
