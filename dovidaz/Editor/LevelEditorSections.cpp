// The sections of a level-editor file: "FileInfo", "Settings", "Resources",
// "Editors" and "Animations", each a chunk tagged with its name.
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdObjectFile.h"
#include "dovidaz/Serialise/EdStream.h"

namespace {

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
    if (stream->failed ||
        !EdObjectFile_CountFits(stream, count, kEdObjectFileChunkMin, "editor"))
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

}  // namespace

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
        } else if (LevelEditorSections_is(tag, "Editors")) {
            LevelEditorSections_readEditors(*this, stream, args);
        } else if (LevelEditorSections_is(tag, "Animations")) {
            if (g_animationManager && LevelEditorSections_readsAnimations(stream))
                g_animationManager->LoadAnimations(stream);
        }
        // "Settings", "Resources" (its reader is not built yet) and sections
        // of other names are skipped whole.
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
    // "Resources" is written by the resource list's routine, which is not
    // built yet: nothing is written in its place.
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
