/*
 * Lets a page object hand its drawing over to a bound function. Serialise stores the function's
 * name after the draw-object properties, and DrawSelf calls it with a data block built for that
 * one call.
 */
#include "dovidaz/GUI/GUIRenderCallback.h"

#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/Serialise/ISerialiser.h"

GUIRenderCallback::GUIRenderCallback() { SetType(kGUITypeRenderCallback); }

GUIRenderCallback::GUIRenderCallback(const GUIRenderCallback& source) : GUIRenderCallback() {
    CopyFrom(&source);
}

void GUIRenderCallback::Serialise(ISerialiser* serialiser) {
    serialiser->SetGroup("Basic", 0);
    GUIDrawObject::Serialise(serialiser);
    serialiser->SetGroup("Events", 0);
    callback.Serialise(serialiser, "RenderCallback");
    serialiser->SetGroup("Basic", 0);
}

void GUIRenderCallback::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    // Another kind of source still gives its draw-object part; the callback is taken just from a
    // GUIRenderCallback.
    if (const auto* source = dynamic_cast<const GUIRenderCallback*>(other))
        callback.CopyFrom(source->callback);
}

void GUIRenderCallback::DrawSelf(const QoMtx* world, uint32_t* colour) {
    if (!callback.function)
        return;
    // A null colour becomes the word 0. The data is a local, so the function must not keep its
    // address.
    EventRenderCallbackData data(world, colour ? *colour : 0u);
    data.time = time;
    callback.function(this, kGUIEventRenderCallback, &data);
}
