#include "dovidaz/GUI/GUIDrawInstance.h"

GUIDrawInstance::GUIDrawInstance() { SetType(kGUITypeDrawInstance); }

GUIDrawInstance::GUIDrawInstance(const GUIDrawInstance& source) : GUIDrawInstance() {
    CopyFrom(&source);
}

void GUIDrawInstance::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIDrawInstance*>(other))
        instanceFlags = (instanceFlags & ~kCopyInstance) | (source->instanceFlags & kCopyInstance);
}
