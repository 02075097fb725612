// libFuzzer target for the character system's object files: the bytes (after
// a first byte of switches) are read over the registered character-system
// classes as a project file, then, written to disk as the project's
// definition and anim-set files, loaded through the character resource cache
// with the project's load; every definition is bound and every reference
// resolved, every anim entry's triggers load, fire and release, every
// definition is loaded (with its material mappings and attachments), looked
// up in, given a character instance with its attachment instances, and
// unloaded, the files are looked up by path and by name, and everything is
// deleted; last a definition is made by code from a model path taken from the
// bytes, with its default set. With bit 0 of the first byte the bytes
// overwrite a valid project file instead of standing alone, with bit 2 a
// valid file of a definition and a set. The game's classes take part: the
// definitions' game data (bound against a model table with the type "Hero"),
// the trigger conditions and the camera-shake and footstep payloads with
// their trigger types. Every run starts from fresh pools.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysStrings.h"
#include "dovidaz/charsys/RagDollClasses.h"
#include "dovidaz/charsys/tests/object_file_writer.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameAnimTriggers.h"
#include "game/flow/GameHooks.h"

#include <unistd.h>

namespace {

constexpr uint32_t kCharSysObjFileFuzzFramework = 1 << 20;
constexpr uint32_t kCharSysObjFileFuzzData = 3 << 20;
constexpr uintptr_t kCharSysObjFileFuzzTables = 0x20000;
alignas(16) uint8_t g_charSysObjFileFuzzFramework[kCharSysObjFileFuzzFramework + 64];
alignas(16) uint8_t g_charSysObjFileFuzzData[kCharSysObjFileFuzzData + 64];
alignas(16) uint8_t g_charSysObjFileFuzzTables[kCharSysObjFileFuzzTables];
// The global model table of the game's definition data: the type "Hero" in
// model slot 0.
alignas(16) uint8_t g_charSysObjFileFuzzModels[0x4000];
CharTypeInfo g_charSysObjFileFuzzTypes[2];

void CharSysObjFileFuzzCheck(bool condition) {
    if (!condition)
        std::abort();
}

void CharSysObjFileFuzzPut(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    CharSysObjFileFuzzCheck(f != nullptr);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A project of three records: a definition file, an anim-set file, and a
// record of another type.
std::string CharSysObjFileFuzzProject() {
    CharSysProject* project = CharSysProject::Create(CharSys_GetDataPool());
    CharSysObjFileFuzzCheck(project != nullptr);
    project->AddFile(CharSysProjectFile::kTypeCharDef, "Hero", "a.cd");
    project->AddFile(CharSysProjectFile::kTypeAnimSet, "Walk", "sets/a.as");
    project->AddFile(3, "Odd", "a.xx");
    std::string file = CharSysWriteObjectFile();
    delete project;
    return file;
}

// A definition with an anim-set reference, a material mapping and an
// attachment, and a set with
// an entry, its attachment animation and a rag-doll state with a body tuner
// and a target pose, in one file.
std::string CharSysObjFileFuzzContent() {
    auto* def = static_cast<CharDef*>(
        CharDefHelper::Instance()->CreateObject(nullptr, 4, 0, nullptr, nullptr));
    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 0, nullptr, nullptr));
    CharSysObjFileFuzzCheck(def && set);
    def->name = CharSysStrDup("Hero");
    set->name = CharSysStrDup("Walk");
    CharAnimSetRefHelper::Instance()->CreateObject(nullptr, 4, 0, def, nullptr);
    auto* mapping = static_cast<CharMaterialMapping*>(
        CharMaterialMappingHelper::Instance()->CreateObject(nullptr, 4, 0, def, nullptr));
    CharAttachmentParams animated{kCharAttachmentAnimated};
    auto* attachment = static_cast<CharAttachment*>(
        CharAttachmentHelper::Instance()->CreateObject(&animated, 4, 0, def, nullptr));
    CharSysObjFileFuzzCheck(mapping && attachment);
    mapping->materialSlot = 8;
    mapping->textureFile = CharSysStrDup("hero/hat");
    attachment->name = CharSysStrDup("Sword");
    attachment->locator = 0;
    attachment->layer = 3;
    attachment->resourceFile = CharSysStrDup("props/sword");
    void* entry = CharAnimEntryHelper::Instance()->CreateObject(nullptr, 4, 0, set, nullptr);
    auto* anim = static_cast<CharAttachmentAnim*>(
        CharAttachmentAnimHelper::Instance()->CreateObject(nullptr, 4, 0, entry, nullptr));
    CharSysObjFileFuzzCheck(anim != nullptr);
    anim->attachmentName = CharSysStrDup("Sword");
    anim->animFile = CharSysStrDup("sword_swing");
    anim->looseMasks[0] = 0x7F;
    void* state = RagDollStateHelper::Instance()->CreateObject(nullptr, 4, 0, entry, nullptr);
    EntityTunerParams body{"Pelvis"};
    EntityTunerHelper::Instance()->CreateObject(&body, 4, 0, state, nullptr);
    TargetPoseHelper::Instance()->CreateObject(nullptr, 4, 0, state, nullptr);
    // A trigger of each built-in type with two ranges, and one of an unknown
    // type.
    for (const char* type :
         {"Trigger Layers", "SFX", "VFX", "Particle", "Camera Shake", "Foot Step", "Effect"}) {
        CharAnimTriggerHelper::Params params;
        params.triggerType = CharSysStrDup(type);
        void* trigger =
            CharAnimTriggerHelper::Instance()->CreateObject(&params, 4, 0, entry, nullptr);
        CharAnimTriggerRangeHelper::Params range{2, 4};
        CharAnimTriggerRangeHelper::Instance()->CreateObject(&range, 4, 0, trigger, nullptr);
        range = {1, 3};
        CharAnimTriggerRangeHelper::Instance()->CreateObject(
            &range, 4, kCharAnimTriggerRangeOrdered, trigger, nullptr);
    }
    std::string file = CharSysWriteObjectFile();
    CharDefHelper::Instance()->DeleteObject(def, 0, nullptr, nullptr);
    CharAnimSetHelper::Instance()->DeleteObject(set, 0, nullptr, nullptr);
    return file;
}

// The bytes laid over a valid file from the position the first byte names.
std::string CharSysObjFileFuzzOverlay(std::string valid, const std::string& bytes) {
    const size_t at = bytes.empty() ? 0 : size_t(uint8_t(bytes[0])) * 4 % valid.size();
    valid.replace(at, std::min(bytes.size(), valid.size() - at), bytes);
    return valid;
}

// Loads each definition (its mappings and attachments), looks its mappings
// and attachments up, gives it an instance with its attachment instances and
// unloads it.
void CharSysObjFileFuzzUseDefinitions() {
    for (CSListLinkBase* l = g_charDefList.head; l; l = l->next) {
        CharDef* def = CMList<CharDef*>::NodeOf(l)->value;
        def->AddHold(true);
        for (int32_t slot = -1; slot <= kCharMaterialSlots; ++slot) {
            def->FindMaterialMapping(slot);
            def->GetMaterialTexture(slot);
        }
        const char* objectName = nullptr;
        def->GetAttachmentFiles("Sword", &objectName);
        CharSysObjFileFuzzCheck(def->materialTableACount == 0 ||
                                def->materialTableACount == kCharMaterialSlots);
        if (CharInst* inst = CharSysAllocInstance()) {
            inst->Init(def, nullptr);
            inst->UpdateAttachments();
            inst->RenderAttachments(nullptr);
            inst->FindAttachment("Sword");
            inst->Free();
            CharSysFreeInstance(inst);
        }
        def->ReleaseHold(true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 16))
        return 0;
    QoSetWarningsOff(1);
    static std::string root;
    if (root.empty()) {
        char tmpl[] = "/tmp/qocharsysfuzzXXXXXX";
        if (!mkdtemp(tmpl))
            return 0;
        root = std::string(tmpl) + "/";
        CharSysObjFileFuzzCheck(std::system(("mkdir -p '" + root + "chars/sets'").c_str()) == 0);
    }
    QoFileResetForTests();
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::strcpy(g_qoHostDevice.root, root.c_str());

    MemoryManager framework("charsys object file fuzz: framework");
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_charSysObjFileFuzzFramework);
    uintptr_t end = cursor + sizeof g_charSysObjFileFuzzFramework;
    CharSysObjFileFuzzCheck(framework.CarveRegion(&cursor, &end, kCharSysObjFileFuzzFramework));
    framework.Init();
    g_frameworkPool = &framework;
    CMListBase::SetDefaultNodePool(&framework);
    CharSysObjFileFuzzCheck(g_resourceLoader.Init(&framework, 64));
    MemoryManager pool("charsys object file fuzz");
    cursor = reinterpret_cast<uintptr_t>(g_charSysObjFileFuzzData);
    end = cursor + sizeof g_charSysObjFileFuzzData;
    CharSysObjFileFuzzCheck(pool.CarveRegion(&cursor, &end, kCharSysObjFileFuzzData));
    pool.Init();
    CharSys_SetMemory(&pool);
    uintptr_t tables = reinterpret_cast<uintptr_t>(g_charSysObjFileFuzzTables);
    CharSysObjFileFuzzCheck(g_classEditor.Init(&tables, tables + kCharSysObjFileFuzzTables, 0));
    CharSys_RegisterClasses(&g_edClassRegistry);
    CharSysObjFileFuzzCheck(QoMtlInitEx(64) == 1);
    CharDefAppDataHelper::Register(&g_edClassRegistry);
    CharAnimAppDataHelper::Register(&g_edClassRegistry);
    // The game's classes: the definitions' game data, the trigger conditions
    // (which the built-in types take) and the camera-shake and footstep types.
    CharSysObjFileFuzzCheck(CharDefGameData_Install(&g_edClassRegistry) != nullptr);
    GameAnimTriggers_RegisterTypes(&g_edClassRegistry);
    FootStepHook_Set(Char_FootstepEffects);
    g_charSysObjFileFuzzTypes[0] = {};
    g_charSysObjFileFuzzTypes[0].fileName = "Hero";
    g_charSysObjFileFuzzTypes[1] = {};
    g_charSysObjFileFuzzTypes[1].typeId = 1;
    uintptr_t models = reinterpret_cast<uintptr_t>(g_charSysObjFileFuzzModels);
    CharModelTable* modelTable =
        APICharacterSysInit(&models, models + sizeof g_charSysObjFileFuzzModels, 2, 4, 16,
                            g_charSysObjFileFuzzTypes, nullptr);
    CharSysObjFileFuzzCheck(modelTable != nullptr);
    modelTable->slotOfType[0] = 0;

    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string bytes =
        data[0] & 1 ? CharSysObjFileFuzzOverlay(CharSysObjFileFuzzProject(), input) : input;
    const std::string content =
        data[0] & 4 ? CharSysObjFileFuzzOverlay(CharSysObjFileFuzzContent(), input) : input;
    if (data[0] & 2)
        CharSysSetAnimProjectPak("chars\\anims.pak");  // no such pak: every key misses
    CharSysObjFileFuzzPut(root + "chars/game.apj", reinterpret_cast<const uint8_t*>(bytes.data()),
                          bytes.size());
    for (const char* name : {"chars/a.cd", "chars/sets/a.as"})
        CharSysObjFileFuzzPut(root + name, reinterpret_cast<const uint8_t*>(content.data()),
                              content.size());

    CharSys_LoadProject("chars\\game.apj");
    CharSysProject* project = CharSysProject::Instance();
    CharSysObjFileFuzzCheck(project != nullptr);
    CharSys_BindAll();
    CharSys_ResolveAllAnimSetRefs();
    // Every entry's triggers loaded, fired over a wrapped window and released.
    for (CSListLinkBase* l = g_charAnimSetList.head; l; l = l->next) {
        CharAnimSet* set = CMList<CharAnimSet*>::NodeOf(l)->value;
        for (CharAnimEntry* entry = set->entries.Head(); entry; entry = entry->Next()) {
            entry->LoadTriggerResources();
            entry->ConvertLegacyTriggerRanges(40.0f);
            CharAnimState state(nullptr, entry, 1);
            uint32_t fired = 0;
            entry->FireTriggers(nullptr, &state, 0.5f, 30.5f, true, &fired);
            entry->FireTriggers(nullptr, &state, 1.0f, 2.5f, false, &fired);
            entry->ReleaseTriggerResources();
        }
    }
    CharSysObjFileFuzzUseDefinitions();
    for (CSListLinkBase* l = project->files.head; l; l = l->next) {
        const CharSysProjectFile* record = CMList<CharSysProjectFile*>::NodeOf(l)->value;
        char path[256];
        if (record->FullPath(path, int32_t(sizeof path))) {
            for (char* p = path; *p; ++p)  // as resource names come
                *p = *p == '/' ? '\\' : *p;
            CharSysObjFileFuzzCheck(project->FindFileByPath(path) != nullptr);
        }
        if (record->objectName)
            CharSysObjFileFuzzCheck(project->FindFileByName(record->objectName, record->type) !=
                                    nullptr);
    }
    // From memory as a definition file of the project, and alone.
    if (CharSysProjectFile* first = project->files.head ? project->files.Head()->value : nullptr)
        first->LoadObjectsFromMemory(content.data(), int32_t(content.size()),
                                     CharSys_GetResourceCache());
    CharSys_AddProjectFile("chars\\a.cd");
    CharDefParams params;
    params.modelFile =
        CharSysStrDup(input.substr(0, std::min<size_t>(input.find('\0'), 80)).c_str());
    CharDefHelper::Instance()->CreateObject(&params, 4, kCharSysCreateByCode, nullptr, nullptr);
    CharSys_ResolveAllAnimSetRefs();

    CharSysProjectResetForTests();
    g_charDefList.Clear();
    CharSysSetAnimProjectPak(nullptr);
    CharSysModuleResetForTests();
    CharSysClassesResetForTests();
    GameAnimTriggersResetForTests();
    FootStepHook_Set(nullptr);
    CharModelsResetForTests();
    EdClassRegistryResetForTests();
    ResourceLoaderResetForTests();
    FrameworkMemoryResetForTests();
    QoMtlResetForTests();
    QoFileResetForTests();
    return 0;
}
