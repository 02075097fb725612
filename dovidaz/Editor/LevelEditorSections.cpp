// The sections of a level-editor file: "FileInfo", "Settings", "Resources",
// "Editors" and "Animations", each a chunk tagged with its name.
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdObjectFile.h"
#include "dovidaz/Serialise/EdStream.h"

#include <cstring>

namespace {

// The first stream version whose files hold a "Resources" section body.
constexpr int32_t kLevelEditorSectionsFirstResources = 10;
constexpr int32_t kLevelEditorSectionsShortIdSize = 256;

// The game short identifier a level file gave (while the framework lets level
// files set it).
constinit char g_levelEditorSectionsShortId[kLevelEditorSectionsShortIdSize] = {};

// The stream versions whose files hold the animation manager's keyframe data.
constexpr int32_t kLevelEditorSectionsFirstAnimations = 9;
constexpr int32_t kLevelEditorSectionsLastAnimations = 14;

bool LevelEditorSections_is(const char* tag, const char* name) { return QoStrICmp(tag, name) == 0; }

bool LevelEditorSections_slotInRange(const ObjectCreateArgs* args) {
    return args && args->sceneSlot >= 0 && args->sceneSlot < kLevelEditorSceneSlots;
}

// "Editors": a count, then one chunk per editor tagged with its name; each
// goes to the first listed editor of that name (without case), the others
// are skipped.
void LevelEditorSections_readEditors(LevelEditor& editor, EdStream* stream,
                                     ObjectCreateArgs* args) {
    int32_t count = 0;
    stream->Transfer(&count, 4, 1);
    if (stream->failed || !EdObjectFile_CountFits(stream, count, kEdObjectFileChunkMin, "editor"))
        return;
    for (int32_t i = 0; i < count && !stream->failed; ++i) {
        const char* tag = stream->BeginChunk(nullptr);
        if (!tag)
            break;
        BaseEditor* reader = editor.editors.Head();
        while (reader && !LevelEditorSections_is(reader->GetName(), tag))
            reader = reader->Next();
        if (reader)
            reader->Serialise(stream, args);
        stream->EndChunk();
    }
}

// Only files of versions 9 to 14 of the default layer (the empty suffix)
// hold the animations.
bool LevelEditorSections_readsAnimations(const EdStream* stream) {
    return stream->version >= kLevelEditorSectionsFirstAnimations &&
           stream->version <= kLevelEditorSectionsLastAnimations &&
           stream->loaderValue == g_edClassRegistry.FindLayerIndex("");
}

// One "Resource" record as the stream holds it.
struct LevelEditorSectionsRecord {
    char name[kLevelEditorSlotFileSize];
    char file[kLevelEditorSlotFileSize];
    uint8_t shown;     // flag bit 3
    uint8_t animated;  // flag bit 0
};

void LevelEditorSections_setFlag(SceneSlot& slot, uint32_t bit, bool on) {
    if (on)
        slot.flags |= bit;
    else
        slot.flags &= ~bit;
}

// The scene resource of a record: the slot that holds it, found or made,
// takes the entry when it is loaded and, unless it only names a scene, the
// record's two flag bits.
void LevelEditorSections_bindRecord(LevelEditor& editor, const LevelEditorSectionsRecord& record,
                                    ResourceCache* cache) {
    // Slot names are shorter than the record's: the name is cut to a slot's
    // before it is looked for, so that a long name finds its slot again.
    char name[kLevelEditorSlotNameSize];
    QoStrNCpy(name, record.name, int(sizeof name));
    ResourceKey key;
    key.Init(record.file, nullptr, kResourceScene, g_resourceLoader.rootCache,
             kResourceKeySearchParents);
    int32_t slot = -1;
    ResourceEntryPtr found = ResourceCache::Find(cache, key, false);
    if (found.entry) {
        slot = editor.FindSceneSlotByName(name);
        if (slot < 0) {
            ResourceEntryPtr added(found);
            editor.AddSceneResource(name, added, nullptr);
            slot = editor.FindSceneSlotByName(name);
        }
    } else {
        ResourceCache::Acquire(found, key, false);
        if (found.IsLoaded())
            slot = int32_t(intptr_t(found.GetDataWord()));
    }
    SceneSlot* target = editor.GetSceneSlot(slot);
    if (!target || !found.IsLoaded())
        return;
    // A scene loaded here took a slot named after its file: the slot takes
    // the record's name, so that the file writes it back as it was.
    if (QoStrICmp(target->name, name) != 0) {
        QoStrNCpy(target->name, name, int(sizeof target->name));
        target->nameHash = QoStrHash(target->name);
    }
    LevelEditor::ReplaceSlotResource(*target, found.entry);
    if (target->kind != kSceneSlotNamed) {
        LevelEditorSections_setFlag(*target, kLevelEditorSceneShown, record.shown != 0);
        LevelEditorSections_setFlag(*target, kLevelEditorSceneAnimated, record.animated != 0);
    }
}

}  // namespace

void LevelEditor::SerialiseResources(EdStream* stream, ResourceCache* cache) {
    if (!stream || stream->version < kLevelEditorSectionsFirstResources)
        return;
    if (stream->IsWriting()) {
        char id[kLevelEditorSectionsShortIdSize] = {};
        if (g_gameFramework && g_gameFramework->defaults.gameShortId)
            QoStrNCpy(id, g_gameFramework->defaults.gameShortId, int(sizeof id));
        stream->SerialiseStringBuf(id, int32_t(sizeof id));
        int32_t count = 0;
        for (const SceneSlot& slot : scenes)
            if (slot.kind == kSceneSlotScene && slot.scene)
                ++count;
        stream->Transfer(&count, 4, 1);
        for (SceneSlot& slot : scenes) {
            if (slot.kind != kSceneSlotScene || !slot.scene)
                continue;
            LevelEditorSectionsRecord record = {};
            QoStrNCpy(record.name, slot.name, int(sizeof record.name));
            QoStrNCpy(record.file, slot.file, int(sizeof record.file));
            record.shown = (slot.flags & kLevelEditorSceneShown) ? 1 : 0;
            record.animated = (slot.flags & kLevelEditorSceneAnimated) ? 1 : 0;
            stream->BeginChunk("Resource");
            stream->SerialiseStringBuf(record.name, int32_t(sizeof record.name));
            stream->SerialiseStringBuf(record.file, int32_t(sizeof record.file));
            stream->Transfer(&record.shown, 1, 1);
            stream->Transfer(&record.animated, 1, 1);
            stream->EndChunk();
        }
        return;
    }
    if (!stream->IsReading())
        return;
    // The identifier is always read past; it becomes the framework's only
    // while the framework lets level files set it.
    char id[kLevelEditorSectionsShortIdSize] = {};
    stream->SerialiseStringBuf(id, int32_t(sizeof id));
    if (stream->failed)
        return;
    if (g_gameFramework && g_gameFramework->defaults.levelFileSetsShortId) {
        std::memcpy(g_levelEditorSectionsShortId, id, sizeof id);
        g_gameFramework->defaults.gameShortId = g_levelEditorSectionsShortId;
    }
    int32_t count = 0;
    stream->Transfer(&count, 4, 1);
    // A count beyond the records present stops at the first one missing.
    for (int32_t i = 0; i < count && !stream->failed; ++i) {
        if (!stream->BeginChunk("Resource"))
            break;
        LevelEditorSectionsRecord record = {};
        stream->SerialiseStringBuf(record.name, int32_t(sizeof record.name));
        stream->SerialiseStringBuf(record.file, int32_t(sizeof record.file));
        stream->Transfer(&record.shown, 1, 1);
        stream->Transfer(&record.animated, 1, 1);
        stream->EndChunk();
        if (stream->failed || !record.name[0] || !record.file[0])
            continue;
        LevelEditorSections_bindRecord(*this, record, cache);
    }
}

void LevelEditor::ReadSections(EdStream* stream, ObjectCreateArgs* args, ThingManager*) {
    if (!stream || !stream->IsReading())
        return;
    while (!stream->failed) {
        const char* tag = stream->BeginChunk(nullptr);
        if (!tag)
            break;
        if (LevelEditorSections_is(tag, "FileInfo")) {
            int32_t word = 0;
            stream->Transfer(&word, 4, 1);
            if (!stream->failed && LevelEditorSections_slotInRange(args))
                scenes[args->sceneSlot].fileInfo = word;
        } else if (LevelEditorSections_is(tag, "Resources")) {
            SerialiseResources(stream, g_resourceLoader.rootCache);
        } else if (LevelEditorSections_is(tag, "Editors")) {
            LevelEditorSections_readEditors(*this, stream, args);
        } else if (LevelEditorSections_is(tag, "Animations")) {
            if (g_animationManager && LevelEditorSections_readsAnimations(stream))
                g_animationManager->LoadAnimations(stream);
        }
        // "Settings" and sections of other names are skipped whole.
        stream->EndChunk();
    }
}

void LevelEditor::WriteSections(EdStream* stream, ObjectCreateArgs* args) {
    if (!stream || !stream->IsWriting())
        return;
    int32_t word = LevelEditorSections_slotInRange(args) ? scenes[args->sceneSlot].fileInfo : 0;
    stream->BeginChunk("FileInfo");
    stream->Transfer(&word, 4, 1);
    stream->EndChunk();
    stream->BeginChunk("Resources");
    SerialiseResources(stream, g_resourceLoader.rootCache);
    stream->EndChunk();
    int32_t count = editors.GetCount();
    stream->BeginChunk("Editors");
    stream->Transfer(&count, 4, 1);
    for (BaseEditor* e = editors.Head(); e; e = e->Next()) {
        stream->BeginChunk(e->GetName());
        e->Serialise(stream, args);
        stream->EndChunk();
    }
    stream->EndChunk();
}
