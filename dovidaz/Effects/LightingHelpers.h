// The lighting editor helpers the framework's start-up makes: small objects
// {table, 0, -1, kind} from the level editor's pool (the framework pool),
// deleted again when the framework is asked to quit.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class LightingEditorHelper {
public:
    explicit LightingEditorHelper(int32_t helperKind) : kind(helperKind) {}
    virtual ~LightingEditorHelper() = default;
    FRAMEWORK_CLASS_ALLOCATION(LightingEditorHelper, g_frameworkPool)

    int32_t word = 0;
    int32_t index = -1;
    int32_t kind;
};

class PostEffectHelper : public LightingEditorHelper {
public:
    PostEffectHelper() : LightingEditorHelper(5) {}
};
