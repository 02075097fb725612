#include "dovidaz/GUI/GUIDrawInstance.h"

GUIDrawInstance::GUIDrawInstance(const GUIDrawInstance& source) : GUIDrawObject() {
    CopyFrom(&source);
}

void GUIDrawInstance::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIDrawInstance*>(other))
        instanceFlags = (instanceFlags & ~kCopyInstance) | (source->instanceFlags & kCopyInstance);
}
