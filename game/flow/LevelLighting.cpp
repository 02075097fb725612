#include "game/flow/LevelLighting.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/RtlEditor.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "game/flow/WorldInfoLoadSeams.h"
#include "game/flow/gameflow.h"

#include <cstdio>

bool LevelLighting_ReadLayer(const char* file, int32_t slot, ThingManager* owner, uintptr_t* cursor,
                             uintptr_t end) {
    // The list's target 0 would ask for a new slot: only 1 to 119 name one.
    if (!file || !cursor || slot <= 0 || slot >= kLevelEditorSceneSlots)
        return false;
    const int64_t size = QoFileSize(file);
    if (size <= 0 || size > INT32_MAX)
        return false;
    uintptr_t at =
        (*cursor + alignof(LevelLayerFileList) - 1) & ~uintptr_t(alignof(LevelLayerFileList) - 1);
    auto* list = reinterpret_cast<LevelLayerFileList*>(at);
    at += sizeof(LevelLayerFileList);
    at = (at + alignof(LevelLayerFile) - 1) & ~uintptr_t(alignof(LevelLayerFile) - 1);
    auto* entry = reinterpret_cast<LevelLayerFile*>(at);
    at = (at + sizeof(LevelLayerFile) + 15) & ~uintptr_t(15);
    if (at > end || uint64_t(size) > uint64_t(end - at)) {
        QO_WARNING("level lighting: no room for \"%s\"", file);
        return false;
    }
    const int32_t read = QoFileLoad(file, reinterpret_cast<void*>(at), int32_t(size));
    if (read < 1)
        return false;
    list->zero = slot;
    QoStrNCpy(list->levelPath, file, kLevelLayerPathSize);
    list->layerCount = 1;
    list->files = entry;
    *entry = LevelLayerFile{g_edClassRegistry.FindLayerIndex("_lighting"), read,
                            reinterpret_cast<uint8_t*>(at)};
    *cursor = at + uintptr_t(read);
    ObjectCreateArgs args{1, slot, nullptr};
    int32_t out = -1;
    g_levelEditor.LoadFile(*list, owner, &args, 0, &out);
    return true;
}

void* LoadLights(WorldInfo* w, const char* levelPath) {
    if (!w)
        return nullptr;
    const int32_t slot = w->ledId;
    if (!RTL_SceneHasTable(slot) && QoFileExistsBool(kLevelDefaultLightingFile))
        LevelLighting_ReadLayer(kLevelDefaultLightingFile, slot, w->thingManager, &w->arenaCursor,
                                w->arenaEnd);
    w->rtlTable = RTL_GetSceneTable(slot);
    char line[160];
    std::snprintf(line, sizeof line, "level lighting %s: %d RTL lights, %d fog volumes\n",
                  levelPath ? levelPath : "", int(rtlCountLights(w->rtlTable)),
                  int(rtlCountFogs(w->rtlTable)));
    QoDebugPrint(line);
    char bloom[160];
    std::snprintf(bloom, sizeof bloom, "%s.bur", levelPath ? levelPath : "");
    w->bloomZones = BloomZones_Load(bloom, &w->arenaCursor, w->arenaEnd);
    return w->bloomZones;
}
