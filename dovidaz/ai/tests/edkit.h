// Shared by the editor-class tests: a borrowed class registry with the AI
// editor classes' globals reset when it is given back, and property look-up.
#pragma once

#include "dovidaz/ai/tests/navkit.h"

class EdRef;

struct EdClassesKit {
    // The class registry borrowed (empty); false when it cannot be.
    bool Take();
    // The AI editor classes' globals reset (helpers, placed objects, link
    // kinds, outlines), then the registry given back.
    void Give();

    EdRegistryKit registry;
};

// The named property of the named class; a failed expectation and null when
// either is missing.
EdRef* EdKitRef(const char* className, const char* name);
