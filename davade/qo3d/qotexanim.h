// Texture-animation script files: each is loaded into a caller's memory
// window at start-up.
//
// The loader is installed by the render device through a hook table; without
// one nothing loads. Tests install recording loaders.
#pragma once

#include <cstdint>

struct QoTexAnimHooks {
    int32_t (*scriptFileLoad)(const char* path, uintptr_t* cursor, uintptr_t end,
                              int32_t frameRate);
};

// Loads one script file into the window from the cursor; the loader's result
// (0 when no loader is installed).
int32_t QoScriptFileLoad(const char* path, uintptr_t* cursor, uintptr_t end, int32_t frameRate);

// Installs the hook table (copied); null removes it.
void QoTexAnimSetHooks(const QoTexAnimHooks* hooks);
