/*
 * Binds an instance record to the draw object that its clip name finds, and puts that object or a
 * copy of it under the draw instance. GUI_FixUpInstance fills the record's pointer, which
 * HandleEvent later reads through Instance(), so the fix-up has to run before "abouttoplay"
 * arrives or no child is added. The record merely points at the object; the children list is what
 * takes hold of the clip or copy.
 */
#include "dovidaz/GUI/GUIDrawInstance.h"

#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Serialise/ISerialiser.h"

GUIInstance::GUIInstance() { SetType(kGUITypeInstance); }

GUIInstance::GUIInstance(const GUIInstance& source) : GUIInstance() { CopyFrom(&source); }

void GUIInstance::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIObject::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIInstance*>(other)) {
        clipName.Set(source->clipName.CStr());
        instanced = source->instanced;
    }
}

// GUIObject::Serialise is passed over, so "OnGUIEventFunc" is not declared for a record.
void GUIInstance::Serialise(ISerialiser* serialiser) {
    serialiser->SetGroup("Basic", 0);
    ISerialise::Serialise(serialiser);
    serialiser->SerialiseFixedString("Clip", &clipName);
}

void GUI_FixUpInstance(GUIObject* object) {
    auto* instance = dynamic_cast<GUIInstance*>(object);
    if (!instance)
        return;
    // An empty clip name, or no GUI thing yet, clears an earlier binding instead of leaving the
    // old pointer.
    instance->instanced = g_gameGUIThing && !instance->clipName.IsEmpty()
                              ? g_gameGUIThing->FindDrawObject(instance->clipName.CStr())
                              : nullptr;
    if (instance->instanced)
        instance->instanced->EvaluateKeyframes();
}

GUIDrawInstance::GUIDrawInstance() {
    SetType(kGUITypeDrawInstance);
    instances.InsertAfter(new GUIInstance, nullptr);
}

GUIInstance* GUIDrawInstance::Instance() {
    // A file's or a copy's record follows the one of the constructor: the
    // first that names a clip counts.
    GUIInstance* first = nullptr;
    for (ISerialise* i = instances.Head(); i; i = i->Next())
        if (auto* instance = dynamic_cast<GUIInstance*>(i)) {
            if (!instance->clipName.IsEmpty())
                return instance;
            if (!first)
                first = instance;
        }
    return first;
}

bool GUIDrawInstance::HandleEvent(int32_t eventId, EventData* data) {
    if (!GUIObject::HandleEvent(eventId, data))
        return false;
    if (eventId != kGUIEventAboutToPlay)
        return true;
    GUIInstance* instance = Instance();
    GUIDrawObject* clip = instance ? instance->instanced : nullptr;
    // Contains counts the object itself, so a clip that is this object, is already below it or
    // holds it is left where it is. Without the test a move could close the tree into a ring. A
    // clip moved by an earlier "abouttoplay" also stops here.
    if (!clip || Contains(clip) || clip->Contains(this))
        return true;
    if (CopiesInstance()) {
        objects.DeleteAll();
        auto* copy = new GUIClip;
        copy->CopyFrom(clip);
        objects.InsertAfter(copy, objects.Tail());
        return true;
    }
    // The clip moves here from the draw object that holds it (a clipper
    // between them is its direct holder).
    if (auto* holder = dynamic_cast<GUIDrawObject*>(clip->owner)) {
        // RemoveChild clears the clip's owner without deleting it, so it can be linked in here.
        holder->RemoveChild(clip);
        objects.InsertAfter(clip, objects.Tail());
    }
    return true;
}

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
