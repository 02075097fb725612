#include "game/levels/CharIcons.h"

#include <cstring>

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "game/characters/CharTypeData.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/variant1/Portraits.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"

constinit IconSetup Icons_Setup = {};
constinit uint8_t Icons_RequestShared = 0;
constinit uint8_t Icons_RequestExtra = 0;
constinit uint8_t Icons_RequestAlternate = 0;

namespace {

constexpr uint32_t kCharIconsAreaIconsBit = 1u << 10;  // the area scene holds the icons

// The character's icon scene; null for none.
QoScene* CharIcons_characterScene(int32_t character) {
    const IconSetup& s = Icons_Setup;
    return s.charScenes && character >= 0 && character < s.charSceneCount ? s.charScenes[character]
                                                                          : nullptr;
}

// Finds name in scene into handle; false (handle cleared) when missing.
bool CharIcons_find(QoScene* scene, const char* name, QoHSpecial* handle) {
    return scene && QoSpecialFind(scene, handle, name) == 1;
}

// Resolves one icon of the table into handle.
void CharIcons_resolve(const WorldInfo* world, const IconTableEntry& icon, QoHSpecial* handle) {
    const IconSetup& s = Icons_Setup;
    QoScene* chosen = nullptr;
    bool found = false;
    switch (icon.kind) {
        case 1:  // the level and its sets: the level scene until level sets exist
        case 2:
            chosen = world->levelScene;
            break;
        case 3:
            chosen = Area_Scene;
            break;
        case 4:
            for (int32_t c = 0; c < s.charSceneCount && !found; ++c)
                found = CharIcons_find(CharIcons_characterScene(c), icon.name, handle);
            if (!found)
                found = CharIcons_find(s.sharedCharScene, icon.name, handle);
            chosen = world->iconScene;
            break;
        case 5:
            chosen = s.saveScene;
            break;
        case 6:
            chosen = s.extraScene;
            break;
        default: {
            const AreaData* area = world->area;
            chosen = Area_Scene && area && (area->flags & kCharIconsAreaIconsBit) ? Area_Scene
                                                                                  : s.sharedScene;
            break;
        }
    }
    if (!found)
        found = CharIcons_find(chosen, icon.name, handle);
    if (!found && chosen != s.sharedScene)
        CharIcons_find(s.sharedScene, icon.name, handle);
}

int32_t CharIcons_draw(const QoHSpecial* special, float x, float y, float depth, float scale,
                       float alpha, const float* colour = nullptr) {
    if (!special || !QoSpecialExists(special))
        return 0;
    return DrawModelScreenFaded(x, y, depth, scale, scale, scale, 0, 0, 0, special, 0, alpha,
                                colour);
}

// The icon's special: from the shared icon scene when asked, else the
// world's resolved record; null when it does not exist.
const QoHSpecial* CharIcons_tableIcon(WorldInfo* world, int32_t icon, bool shared,
                                      QoHSpecial* scratch) {
    if (shared)
        return CharIcons_find(Icons_Setup.sharedScene, Icons_GetName(icon), scratch) ? scratch
                                                                                     : nullptr;
    const ResolvedIcon* r = Icons_FindResolved(world, icon);
    return r && r->exists ? &r->special : nullptr;
}

}  // namespace

void Icons_ResolveForLevel(WorldInfo* world) {
    if (!world)
        return;
    world->icons = nullptr;
    world->iconCount = 0;
    const IconSetup& s = Icons_Setup;
    if (!s.table || s.count <= 0)
        return;
    constexpr uintptr_t kAlign = alignof(ResolvedIcon) > 4 ? alignof(ResolvedIcon) : 4;
    const uint64_t bytes = uint64_t(s.count) * sizeof(ResolvedIcon);
    auto* records = static_cast<ResolvedIcon*>(
        QoArenaReserve(&world->arenaCursor, world->arenaEnd, bytes, kAlign));
    if (!records)
        return;
    std::memset(static_cast<void*>(records), 0, size_t(bytes));
    for (int32_t i = 0; i < s.count; ++i) {
        records[i].id = uint16_t(i);
        if (s.table[i].name)
            CharIcons_resolve(world, s.table[i], &records[i].special);
        records[i].exists = QoSpecialExists(&records[i].special) ? 1 : 0;
        if (records[i].exists)
            QoSpecialSetVisible(&records[i].special, 1, 0);  // ready to draw
    }
    world->icons = records;
    world->iconCount = s.count;
}

ResolvedIcon* Icons_FindResolved(WorldInfo* world, int32_t id) {
    return world && world->icons && id >= 0 && id < world->iconCount ? &world->icons[id] : nullptr;
}

const char* Icons_GetName(int32_t index) {
    const IconSetup& s = Icons_Setup;
    return s.table && index >= 0 && index < s.count && s.table[index].name ? s.table[index].name
                                                                           : "";
}

// 1. The three requests are taken and cleared; without an icon table or a
//    current world nothing is drawn. Icons are drawn one step deeper.
// 2. A given icon is drawn with the extra alpha (from the shared icon scene
//    when asked, else the level's record); 3. then the extra icon when asked.
// 4. The character icon, when wanted: the game's hook runs; an explicit
//    special that exists is drawn instead.
// 5. The icon number: the default icon for character -1, else the
//    character's (none ends the call); the alternate request, or a character
//    of group 0 (unless its icon is the exempt one), takes the next number.
// 6. A customised player's character draws its customised icon.
// 7. The special: the icon name with the suffix in the character's icon
//    scene; else the level's record, or with the shared request the name in
//    the character's icon scene (the shared scene for character -1 or a
//    character without one).
// A given colour tints the character's icon (an explicit special too).
int32_t Icons_DrawCharacter(int32_t character, const IconSuffix* suffix, float x, float y,
                            float depth, float scale, int32_t icon, float characterAlpha,
                            float extraAlpha, bool drawCharacter, const QoHSpecial* special,
                            bool ignoreCustomised, const float* colour) {
    const bool shared = Icons_RequestShared != 0;
    const bool extra = Icons_RequestExtra != 0;
    const bool alternate = Icons_RequestAlternate != 0;
    Icons_RequestShared = Icons_RequestExtra = Icons_RequestAlternate = 0;
    // A type a live portrait shows is drawn by the portrait.
    if (drawCharacter && Portraits_Enabled())
        if (PortraitRecord* portrait = Portrait_ForType(character))
            return Portrait_Draw(portrait, x, y, scale, scale, characterAlpha);
    const IconSetup& s = Icons_Setup;
    WorldInfo* world = WorldInfo_Current;
    if (!s.table || s.count <= 0 || !world)
        return 0;
    depth += 1.0f;
    int32_t result = 0;
    QoHSpecial scratch = {};
    if (icon >= 0) {
        if (const QoHSpecial* h = CharIcons_tableIcon(world, icon, shared, &scratch))
            result = CharIcons_draw(h, x, y, depth, scale, extraAlpha);
    }
    if (extra) {
        const ResolvedIcon* r = Icons_FindResolved(world, s.extraIcon);
        if (r && r->exists)
            result = CharIcons_draw(&r->special, x, y, depth, scale, extraAlpha);
    }
    if (!drawCharacter)
        return result;
    if (s.iconHook)
        s.iconHook(character);
    if (special && QoSpecialExists(special))
        return CharIcons_draw(special, x, y, depth, scale, characterAlpha, colour);

    const CharTypeInfo* type = CharList_Get(character);
    int32_t number = s.defaultIcon;
    if (character != -1)
        number = type ? type->iconIndex : -1;
    if (number < 0)
        return 0;
    const CharTypeData* data = CharType_Data(type);
    if (alternate || (data && data->group == 0 && number != s.exemptIcon))
        ++number;
    if (s.customActive && !ignoreCustomised && character != -1) {
        for (int32_t player = 0; player < 2; ++player) {
            if (s.customCharacters[player] == character) {
                if (s.customDraw)
                    s.customDraw(player, x, y, depth, scale, characterAlpha);
                return 0;
            }
        }
    }
    QoScene* charScene = CharIcons_characterScene(character);
    const QoHSpecial* h = nullptr;
    if (suffix && suffix->suffix[0] && charScene) {
        char name[96];
        QoStrNCpy(name, Icons_GetName(number), int32_t(sizeof name));
        QoStrCatCap(name, sizeof name, suffix->suffix);
        h = CharIcons_find(charScene, name, &scratch) ? &scratch : nullptr;
    } else if (!shared) {
        const ResolvedIcon* r = Icons_FindResolved(world, number);
        h = r && r->exists ? &r->special : nullptr;
    } else {
        QoScene* scene = charScene ? charScene : s.sharedScene;
        h = CharIcons_find(scene, Icons_GetName(number), &scratch) ? &scratch : nullptr;
    }
    return h ? CharIcons_draw(h, x, y, depth, scale, characterAlpha, colour) : 0;
}

void CharScenes_ReleaseLevel(WorldInfo* world) {
    for (int32_t i = 0; i < CharList_Count(); ++i) {
        if (CharTypeData* data = CharType_Data(CharList_Get(i))) {
            data->sceneMarker = 0;
            std::memset(data->sceneData, 0, sizeof data->sceneData);
        }
    }
    if (!world)
        return;
    // The table itself lies in the level arena and goes with it.
    for (int32_t i = 0; world->charScenes && i < world->charSceneCount; ++i) {
        if (world->charScenes[i])
            QoSceneFree(world->charScenes[i]);
        world->charScenes[i] = nullptr;
    }
    world->charScenes = nullptr;
    world->charSceneCount = 0;
}

void CharIconsResetForTests() {
    Icons_Setup = {};
    Icons_RequestShared = Icons_RequestExtra = Icons_RequestAlternate = 0;
}
