/*
 * Gives a level its lighting from two sources: the directional light of its scene, kept in one
 * shared rig, and the RTL table of its editor scene. LoadLights runs first and fills the rig,
 * reads the default layer if the scene has no table, and then loads the bloom zones into the same
 * arena. While drawing, LevelLighting_Begin and LevelLighting_End bracket the use of the rig, and
 * the result of the first must be handed to the second.
 */
#include "game/flow/LevelLighting.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoscenelights.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/BloomZones.h"
#include "dovidaz/Effects/RtlEditor.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "game/flow/WorldInfoLoadSeams.h"
#include "game/flow/gameflow.h"

#include <cmath>
#include <cstdio>

bool LevelLighting_ReadLayer(const char* file, int32_t slot, ThingManager* owner, uintptr_t* cursor,
                             uintptr_t end) {
    // The list's target 0 would ask for a new slot: only 1 to 119 name one.
    if (!file || !cursor || slot <= 0 || slot >= kLevelEditorSceneSlots)
        return false;
    // The loader takes a 32-bit size, so larger files are refused along with empty ones.
    const int64_t size = QoFileSize(file);
    if (size <= 0 || size > INT32_MAX)
        return false;
    // Rounds the cursor up to the list's alignment; with an alignment of 8, 0x1003 becomes 0x1008.
    // The buffer then holds the list, its single file entry and, from a 16-byte boundary, the
    // file's bytes.
    uintptr_t at =
        (*cursor + alignof(LevelLayerFileList) - 1) & ~uintptr_t(alignof(LevelLayerFileList) - 1);
    auto* list = reinterpret_cast<LevelLayerFileList*>(at);
    at += sizeof(LevelLayerFileList);
    at = (at + alignof(LevelLayerFile) - 1) & ~uintptr_t(alignof(LevelLayerFile) - 1);
    auto* entry = reinterpret_cast<LevelLayerFile*>(at);
    at = (at + sizeof(LevelLayerFile) + 15) & ~uintptr_t(15);
    // The first test keeps end - at from wrapping round to a huge unsigned value. On this and the
    // other failures the caller's cursor has not moved, so the space can be used again.
    if (at > end || uint64_t(size) > uint64_t(end - at)) {
        QO_WARNING("level lighting: no room for \"%s\"", file);
        return false;
    }
    const int32_t read = QoFileLoad(file, reinterpret_cast<void*>(at), int32_t(size));
    if (read < 1)
        return false;
    // Despite its name, this field carries the target scene slot.
    list->zero = slot;
    QoStrNCpy(list->levelPath, file, kLevelLayerPathSize);
    list->layerCount = 1;
    list->files = entry;
    *entry = LevelLayerFile{g_edClassRegistry.FindLayerIndex("_lighting"), read,
                            reinterpret_cast<uint8_t*>(at)};
    *cursor = at + uintptr_t(read);
    ObjectCreateArgs args{1, slot, nullptr};
    int32_t out = -1;
    // The list and the file's bytes stay in the caller's buffer, behind the advanced cursor;
    // nothing is released here.
    g_levelEditor.LoadFile(*list, owner, &args, 0, &out);
    return true;
}

namespace {

// The level's own lights, which its scene is drawn in (LevelLighting_Begin).
struct LevelLightingRig {
    float ambient[3];
    float direction[3];  // from the surface towards the light
    float colour[3];
    bool own;  // the level's scene gave its directional light
};
// The same values as the reset in LevelLighting_SetRenderer: grey ambient and a black directional
// light with a valid unit direction.
constinit LevelLightingRig g_levelLightingRig = {
    {0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, false};

}  // namespace

void LevelLighting_SetRenderer(const QoScene* scene) {
    LevelLightingRig& rig = g_levelLightingRig;
    // Starts from the defaults so that the light of the level before does not carry over.
    rig = LevelLightingRig{{0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, false};
    const QoLightArray* lights = QoSceneLightList(scene);
    for (uint32_t i = 0; lights && i < lights->Count(); ++i) {
        const QoLight& l = lights->data[i];
        if (!l.UsesModeTwo() || !l.enabled || l.lightType != kQoLightDirectional)
            continue;
        // The scene stores the way the light travels and the rig the way back to it: (0, 0, -2) is
        // turned to (0, 0, 2) and, divided by its length 2, gives (0, 0, 1).
        const float d[3] = {-l.direction.x, -l.direction.y, -l.direction.z};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Written as a negation so that a NaN length is skipped as well as a zero one; the search
        // then goes on to the next light.
        if (!(length > 0.0f))
            continue;
        for (int k = 0; k < 3; ++k) {
            rig.direction[k] = d[k] / length;
            rig.colour[k] = l.diffuse[k] * l.intensity;
        }
        rig.own = true;
        break;
    }
    LevelLighting_Apply();
}

void LevelLighting_Apply() {
    const LevelLightingRig& rig = g_levelLightingRig;
    const float black[3] = {0.0f, 0.0f, 0.0f};
    QoRndrSetAmbientTracked(rig.ambient);
    // The second and third lights are black and add nothing; they repeat the first direction so
    // that they still get a usable vector.
    QoRndrSetDirLightsTracked(rig.direction, rig.colour, rig.direction, black, rig.direction,
                              black);
}

bool Level_SampleLighting(RTL_TABLE* lighting, const QoVec4* point) {
    if (!lighting || !point)
        return false;
    RTL_LIGHTSET set;
    const float at[3] = {point->x, point->y, point->z};
    rtlLightSetAtPoint(lighting, &set, at);
    rtlApplyLightSet(&set);
    return true;
}

bool LevelLighting_HasOwn() { return g_levelLightingRig.own; }

bool LevelLighting_Begin() {
    // Without a light of its own the level pushes nothing, and a failed push also gives false, so
    // LevelLighting_End restores only a state that was saved.
    if (!g_levelLightingRig.own || QoRndrPushLightingState() <= 0)
        return false;
    LevelLighting_Apply();
    return true;
}

void LevelLighting_End(bool begun) {
    if (begun)
        QoRndrRestoreLightingState();
}

void* LoadLights(WorldInfo* w, const char* levelPath) {
    if (!w)
        return nullptr;
    LevelLighting_SetRenderer(w->levelScene);
    const int32_t slot = w->ledId;
    // Has to come before the table is fetched below, since the layer read here is what may give
    // the scene its table.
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
    // The extension is added to the whole path, so "levels\a\a" gives "levels\a\a.bur"; a null
    // path gives just ".bur".
    std::snprintf(bloom, sizeof bloom, "%s.bur", levelPath ? levelPath : "");
    w->bloomZones = BloomZones_Load(bloom, &w->arenaCursor, w->arenaEnd);
    return w->bloomZones;
}
