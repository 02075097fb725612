/*
 * Describes the sound object to the level editor, deletes the sound objects of a scene that goes,
 * and creates the object behind a played sound. RegisterClass lists the fields either by byte
 * offset or, for those that EdRefSoundHolder serves, by a code in fieldOffset on which GetValue
 * and SetValue switch. A play comes from SoundInterface::PlaySample through
 * SoundObjectCreateThroughHelper, the default factory, which creates, tags and then announces the
 * object. These paths share the one g_soundHelper and its classInfo, and pass objects as void
 * pointers to their PlaceableBase part.
 */
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdType.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundObject.h"

#include <cstddef>
#include <cstring>

constinit SoundHelper g_soundHelper;

namespace {

constexpr int32_t kSoundHelperNameSize = 32;

// The casts go down one base at a time, so the compiler can shift the address if the PlaceableBase
// part is not at the start. A direct cast from void to SoundObject would leave that shift out.
SoundObject* SoundHelper_object(void* object) {
    return object ? static_cast<SoundObject*>(static_cast<Placeable*>(
                        static_cast<PlaceableBase*>(object)))
                  : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// SoundHelper

void SoundHelper::OnSceneRemoved(int32_t slot) {
    if (slot < 0 || slot >= kLevelEditorSceneSlots)
        return;
    ThingManager* scene = g_levelEditor.GetSceneData(slot);
    auto* manager = static_cast<SoundObjectManager*>(ManagerIn(scene));
    if (!manager)
        return;
    for (SoundObject* o = manager->objects.Head(); o;) {
        // Read before the delete, which takes the object and its link with it.
        SoundObject* next = o->CSListLink<SoundObject>::Next();
        if (o->GetSceneIndex() == slot) {
            void* object = static_cast<PlaceableBase*>(o);
            ObjectCreateArgs where{0, slot};
            // Sent while the object still exists, so receivers can read it.
            FrameworkSendObjectDeleted(object, classInfo, nullptr, 0, 0, &where);
            // Saved and put back rather than cleared, so a removal that starts while another
            // delete is under way leaves the flag set.
            const uint8_t deleting = g_levelEditor.deletingObject;
            g_levelEditor.deletingObject = 1;
            DeleteObject(object, 0, nullptr, &where);
            g_levelEditor.deletingObject = deleting;
        }
        o = next;
    }
}

EdClassInfo* SoundHelper::RegisterClass(EdClassInterfaceList* placeables) {
    EdClassInfo* record = g_edClassRegistry.RegisterClass("SoundObject", &g_soundHelper, 0,
                                                          nullptr, "Level Editor.Placeable");
    if (!record)
        return nullptr;
    // Only there for PlaceableFieldOffset to measure field positions. The EdRefSoundHolder entries
    // pass a kSoundRef code where the others pass an offset.
    const SoundObject o;
    record->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 0));
    record->AddRef(
        new EdRefSoundHolder("String", "Sfx", kSoundRefSampleName, kSoundHelperNameSize, 0));
    record->AddRef(new EdRefSoundHolder("Int", "Falloff", kSoundRefFalloff, 0, 0));
    record->AddRef(new EdRef("Int", "InitVolume", PlaceableFieldOffset(o, o.initVolume), 0, 0));
    record->AddRef(new EdRef("Int", "NumRepeats", PlaceableFieldOffset(o, o.numRepeats), 0, 0));
    record->AddRef(new EdRef("Float", "StartDelay", PlaceableFieldOffset(o, o.startDelay), 0, 0));
    record->AddRef(new EdRef("Float", "RepeatDelay", PlaceableFieldOffset(o, o.repeatDelay), 0, 0));
    record->AddRef(new EdRefSoundHolder("Int", "StateAtInit", kSoundRefStateAtInit, 0, 0));
    record->AddRef(new EdRefSoundHolder("Int", "State", kSoundRefState, 0, kEdRefNotStreamed));
    if (placeables)
        placeables->Add(&g_soundHelper);
    record->flags |= kEdClassPlaceableListed;
    return record;
}

void SoundHelperResetForTests() {
    g_soundHelper.classInfo = nullptr;
    g_soundHelper.listPosition = -1;
}

// ---------------------------------------------------------------------------
// EdRefSoundHolder

int32_t EdRefSoundHolder::GetValue(void* object, int32_t type, void* destination,
                                   int32_t destinationSize) {
    SoundObject* o = SoundHelper_object(object);
    if (!o || !destination)
        return 0;
    int32_t value;
    switch (fieldOffset) {
        case kSoundRefSampleName: {
            if (destinationSize < 1)
                return 0;
            const char* text = o->sample.name ? o->sample.name : "None";
            const size_t length = std::strlen(text);
            // Cut to the room there is, terminator included: "Explosion" into 4 bytes gives "Exp"
            // and returns 4. A sample without a name reads as "None".
            const size_t n = length < size_t(destinationSize - 1) ? length : size_t(destinationSize - 1);
            auto* out = static_cast<char*>(destination);
            std::memcpy(out, text, n);
            out[n] = '\0';
            return int32_t(n) + 1;
        }
        case kSoundRefState:
            value = o->state;
            break;
        case kSoundRefStateAtInit:
            value = o->stateAtInit;
            break;
        case kSoundRefFalloff:
            value = o->sample.falloff;
            break;
        default:
            return EdRef::GetValue(object, type, destination, destinationSize);
    }
    // Integers are all or nothing: with less room than an int32 needs, nothing is written and 0
    // comes back.
    if (destinationSize < int32_t(sizeof value))
        return 0;
    std::memcpy(destination, &value, sizeof value);
    return int32_t(sizeof value);
}

int32_t EdRefSoundHolder::SetValue(void* object, int32_t type, const void* source,
                                   int32_t sourceSize) {
    SoundObject* o = SoundHelper_object(object);
    if (!o || !source)
        return 0;
    int32_t value = 0;
    switch (fieldOffset) {
        case kSoundRefSampleName: {
            if (sourceSize < 1)
                return 0;
            // The source need not end in a terminator: at most 32 bytes are taken and one is added
            // here, hence 33. A source of 40 bytes returns 32.
            char name[kSoundHelperNameSize + 1];
            const int32_t n = sourceSize < kSoundHelperNameSize ? sourceSize : kSoundHelperNameSize;
            std::memcpy(name, source, size_t(n));
            name[n] = '\0';
            o->SetSampleByName(name);
            return n;
        }
        case kSoundRefState:
            if (!EdRef_ReadInt(source, sourceSize, &value))
                return 0;
            o->state = value;
            break;
        case kSoundRefStateAtInit:
            if (!EdRef_ReadInt(source, sourceSize, &value))
                return 0;
            o->stateAtInit = value;
            break;
        case kSoundRefFalloff:
            if (!EdRef_ReadInt(source, sourceSize, &value))
                return 0;
            o->sample.falloff = value;
            break;
        default:
            return EdRef::SetValue(object, type, source, sourceSize);
    }
    return int32_t(sizeof value);
}

// ---------------------------------------------------------------------------
// The play path's object

SoundObject* SoundObjectCreateThroughHelper(const SoundCreateRecord* record, int32_t size,
                                            int32_t kind, const SoundSpawnArgs* spawn) {
    // No network hook exists: the network id is 0.
    const int32_t networkId = 0;
    // Without spawn data the object gets 1 and -1; PlaySample passes 1 and its spawnTag.
    ObjectCreateArgs args{spawn ? spawn->words[0] : 1, spawn ? spawn->words[1] : -1};
    void* made = g_soundHelper.CreateObject(const_cast<SoundCreateRecord*>(record), kind, 0,
                                            nullptr, &args);
    if (!made)
        return nullptr;
    EdClassInfo* classRecord = g_soundHelper.classInfo;
    if (classRecord)
        classRecord->SetAttributes(made, kEdAttributeFromScene, 1);
    g_soundHelper.SetObjectUserData(made, networkId);
    // Sent last, so receivers see the object with its attribute and user data already set.
    FrameworkSendObjectCreated(made, classRecord, nullptr, const_cast<SoundCreateRecord*>(record),
                               size, networkId, 0, &args);
    return SoundHelper_object(made);
}
