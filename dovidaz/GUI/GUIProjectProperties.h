// The GUI project's properties: the languages and platforms a project
// supports.
#pragma once

#include "dovidaz/Serialise/SettingsLists.h"

#include <cstdint>

struct GUIProjectProperties {
    LanguageSettings languages;
    PlatformSettings platforms;
    uint32_t flags = 0;
};

// The target's two lists become copies of the source's (the old settings
// freed), and the flag word is copied.
void GUIProjectProperties_CopyLists(GUIProjectProperties* target,
                                    const GUIProjectProperties& source);
