// Clips and pages: a clip is a draw object with a timeline of its own, a
// page a clip that the GUI shows on one of its layers. As far as the
// framework uses them yet: a page owns two pooled strings, the name of the
// object that takes the input focus when the page plays and the name of the
// page shown when it finishes.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Support/Misc/DynamicString.h"

class GUIClip : public GUIDrawObject {
public:
    GUIClip() = default;
    ~GUIClip() override;
    GUIClip(const GUIClip&) = delete;
    GUIClip& operator=(const GUIClip&) = delete;
};

class GUIPage : public GUIClip {
public:
    GUIPage() = default;
    // Releases nextScreen, then inputFocus (each block back to the string
    // memory manager with its size), then the clip part goes.
    ~GUIPage() override;

    DynamicString inputFocus;
    DynamicString nextScreen;
};
