// The hook that lets game code draw inside a GUI page (type
// "RenderCallback"): a callback bound by name ("RenderCallback", in the
// group "Events") that is called with GUI event 38 each time the object is
// drawn.
#pragma once

#include "dovidaz/GUI/GUICallbacks.h"
#include "dovidaz/GUI/GUIDrawObject.h"

inline constexpr char kGUITypeRenderCallback[] = "RenderCallback";

class GUIRenderCallback : public GUIDrawObject {
public:
    GUIRenderCallback();
    explicit GUIRenderCallback(const GUIRenderCallback& source);
    GUIRenderCallback& operator=(const GUIRenderCallback&) = delete;
    // The group "Basic", the draw-object properties, then the callback name.
    void Serialise(ISerialiser* serialiser) override;
    void CopyFrom(const ISerialise* other) override;
    // The bound function (when there is one) with the object, event 38 and
    // an EventRenderCallbackData of the GUI time, the world matrix and the
    // colour word.
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;

    GUICallbackRef callback;
};
