// Object selections and the bulk clear of attribute bit 0.
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"

namespace {

// Clears the selected objects' bit 0 in a class with its own selection bit,
// else visits the objects of its component classes under the object.
int32_t ObjectSelection_clear(EdClassInfo* record, void* object, int32_t depth) {
    if (record->selectionFlags & kEdClassOwnSelection) {
        // Only a bit that was set and could be cleared counts, and only then is the event sent.
        if (!record->TestAttributes(object, kEdAttributeSelected) ||
            !record->SetAttributes(object, kEdAttributeSelected, 0))
            return 0;
        FrameworkSendAttributeCleared(object, record);
        return 1;
    }
    // The object passed in by the bulk clear is at depth 0. The limit also ends the recursion
    // should component classes lead back to one another.
    if (depth + 1 >= kEdClassMaxDepth)
        return 0;
    int32_t cleared = 0;
    for (EdComponentNode* node = record->components.Head(); node; node = node->Next()) {
        EdClassInfo* child = node->componentClass;
        EdClassInterface* ci = child ? child->classInterface : nullptr;
        if (!ci)
            continue;
        // The object is given as parent, so only component objects under it are visited.
        for (void* o = ci->NextObject(nullptr, object); o; o = ci->NextObject(o, object))
            cleared += ObjectSelection_clear(child, o, depth + 1);
    }
    return cleared;
}

}  // namespace

bool ObjectSelection::Accepts(const ObjectSelection* selection, const EdClassInfo* record,
                              void* object) {
    // Objects with the from-scene attribute are refused before the selection is looked at, even
    // when there is none.
    if (!record || !object || record->TestAttributes(object, kEdAttributeFromScene))
        return false;
    // The scene, object and class tests below apply only to classes with the level-editor flag;
    // objects of other classes pass.
    if (!selection || !(record->flags & kEdClassLevelEditor))
        return true;
    // -1 stands for every scene slot. Otherwise an object whose class lacks the property keeps
    // slot 0 and passes only a selection of slot 0.
    if (selection->sceneSlot != -1) {
        uint8_t slot = 0;  // 0 for a class without the property
        EdRefHit hit;
        if (record->FindRefByFlags(&hit, object, kEdRoleLayerFile, 1))
            hit.ref->GetValueAs(hit.object, kEdTypeChar, -1, &slot, 1);
        if (int32_t(slot) != selection->sceneSlot)
            return false;
    }
    if (selection->object && selection->object != object)
        return false;
    // Layer and category prefix are not tested here; the bulk clear checks them per class through
    // its class filter.
    return !selection->classInfo || selection->classInfo == record;
}

// The stream must not be null. Its filters are taken as they are at this moment.
ObjectSelection ObjectSelection::FromStream(const EdStream* stream) {
    ObjectSelection selection;
    selection.sceneSlot = stream->sceneFilter;
    selection.layer = stream->layerFilter;
    selection.categoryPrefix = stream->textFilter;
    selection.classInfo = stream->classFilter;
    selection.object = stream->objectFilter;
    return selection;
}

int32_t EdClassRegistry::ClearAttributeBit0(const ObjectSelection* selection) {
    // Without a selection the filter holds -1 and nulls.
    const EdClassFilter filter = {selection ? selection->layer : -1,
                                  selection ? selection->categoryPrefix : nullptr,
                                  selection ? selection->classInfo : nullptr};
    int32_t cleared = 0;
    for (int32_t i = 0; i < classCount; ++i) {
        EdClassInfo* record = &classes[i];
        EdClassInterface* ci = record->classInterface;
        if (!ci || !ClassMatchesFilter(&filter, record))
            continue;
        // The selection is tested on these outer objects only; component objects reached from an
        // accepted one are cleared without a test of their own.
        for (void* o = ci->NextObject(nullptr, nullptr); o; o = ci->NextObject(o, nullptr))
            if (ObjectSelection::Accepts(selection, record, o))
                cleared += ObjectSelection_clear(record, o, 0);
    }
    return cleared;
}
