/*
 * Ties scene specials to the characters that carry them. Load parses the level text into a local
 * array and copies the result into the level arena. Link then finds each entry's body and carrier,
 * and Update moves the special along with whoever holds that body. The pairing is stored twice:
 * Update goes by the character's platformBody, FindCarrier by the entry's carrier. Link has to
 * follow Load, which leaves both pointers null.
 */
#include "game/gameplay/CharPlatforms.h"

#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelText.h"
#include "game/maths/gameprobe.h"

namespace {

constexpr int32_t kCharPlatformsMax = 64;

bool CharPlatforms_live(const GameObject* c) {
    return c && (c->charFlags & kCharFlagInUse) && (c->charFlags & kCharFlagActive) &&
           c->health > 0;
}

}  // namespace

void CharPlatforms_Load(WorldInfo* world, const char* levelText) {
    if (!world)
        return;
    // Cleared before the checks, so each early return leaves the world without a record instead of
    // with an old pointer.
    world->charPlatforms = nullptr;
    if (!world->levelScene || !levelText)
        return;
    // A length that is zero, negative or not below the section limit is replaced by the limit.
    const int32_t length =
        world->levelTextLength > 0 && world->levelTextLength < kLevelTextSectionLength
            ? world->levelTextLength
            : kLevelTextSectionLength;
    QoFPar* r = LevelText_OpenSection("CharPlatforms", levelText, length);
    if (!r)
        return;
    auto* record = static_cast<CharPlatforms*>(
        ArenaAlloc16(&world->arenaCursor, &world->arenaEnd, uint32_t(sizeof(CharPlatforms))));
    // Collected on the stack because the count is known only after parsing; the arena block then
    // fits it exactly.
    CharPlatform found[kCharPlatformsMax];
    int32_t count = 0;
    char word[64];
    while (record && QoFParGetLine(r)) {
        if (!QoFParCopyWord(r, word, int32_t(sizeof word)) || QoStrICmp(word, "char_platform") != 0)
            continue;
        char typeName[64], specialName[64];
        if (!QoFParCopyWord(r, typeName, int32_t(sizeof typeName)) ||
            !QoFParCopyWord(r, specialName, int32_t(sizeof specialName)))
            continue;
        const int32_t type = CharList_FindByName(typeName);
        QoHSpecial special;
        QoSpecialClear(&special);
        // An unknown type or special drops just this line, so stored entries have a type of 0 or
        // more and a special that was found.
        if (type < 0 || !QoSpecialFind(world->levelScene, &special, specialName) ||
            !QoSpecialExists(&special))
            continue;
        // Tested after the line has proved valid: bad lines use up no room, and the 65th good one
        // stops the reading.
        if (count == kCharPlatformsMax) {
            QoWarning("CharPlatforms: more than %d platforms; the rest is left out",
                      kCharPlatformsMax);
            break;
        }
        found[count++] = CharPlatform{special, int16_t(type), nullptr, nullptr};
    }
    QoFParClose(r);
    if (!record || count == 0)
        return;
    auto* entries = static_cast<CharPlatform*>(ArenaAlloc16(
        &world->arenaCursor, &world->arenaEnd, uint32_t(count) * uint32_t(sizeof(CharPlatform))));
    if (!entries)
        return;
    std::memcpy(static_cast<void*>(entries), found, size_t(count) * sizeof(CharPlatform));
    *record = CharPlatforms{world->levelScene, count, entries};
    world->charPlatforms = record;
}

void CharPlatforms_Link(CharPlatforms* platforms) {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i)
        GameObjects[i].platformBody = nullptr;
    if (!platforms)
        return;
    for (int32_t i = 0; i < platforms->count; ++i) {
        CharPlatform& p = platforms->entries[i];
        p.carrier = nullptr;
        QoSpecialSetVisible(&p.special, 0, 0);
        Entity* body = World_FindSceneBody(QoSpecialGetIndex(&p.special));
        p.body = body && body != EntityNone() ? body : nullptr;
        if (!p.body)
            continue;
        GameObject* c = nullptr;
        // Being in use is enough here, while Update also asks for the active flag and health above
        // 0.
        for (int32_t k = 0; !c && GameObjects && k < NumGameObjects; ++k)
            if ((GameObjects[k].charFlags & kCharFlagInUse) && GameObjects[k].typeIndex == p.type)
                c = &GameObjects[k];
        if (!c)
            continue;
        c->platformBody = p.body;
        p.carrier = c;
    }
}

void CharPlatforms_Update(CharPlatforms* platforms) {
    if (!platforms)
        return;
    for (int32_t i = 0; i < platforms->count; ++i) {
        CharPlatform& p = platforms->entries[i];
        if (p.type < 0)
            continue;
        GameObject* c = nullptr;
        // A platform without a body skips the search, leaves c null and is hidden below.
        for (int32_t k = 0; !c && p.body && GameObjects && k < NumGameObjects; ++k)
            if (CharPlatforms_live(&GameObjects[k]) && GameObjects[k].platformBody == p.body)
                c = &GameObjects[k];
        if (!c) {
            QoSpecialSetVisible(&p.special, 0, 0);
            continue;
        }
        // The character's own matrix serves unless the locator lookup succeeds at every step.
        QoMtx m = c->world;
        const CharTypeData* data = CharType_Data(c->type);
        const int32_t locator = data ? data->singleLocators[kCharLocCharPlatform] : -1;
        const QoMtx* at = nullptr;
        if (locator >= 0 && c->model && CharModel_HasLocator(c->model, locator) &&
            Char_GetLocatorMatrix(c, locator, &at) && at)
            m = *at;
        // Starts 1 unit low and rises to its place: at time 0 the offset is 1.0, at 0.25 it is
        // 0.5, at 0.5 none.
        if (GameTime < 0.5f)
            m.m[3][1] -= 1.0f - 2.0f * GameTime;
        QoSpecialSetMtx(&p.special, &m);
        QoSpecialUpdateBounds(&p.special);
        QoSpecialSetVisible(&p.special, 1, 0);
    }
}

// Returns the carrier Link chose without checking that it is still live. The null test matters, as
// entries without a body would otherwise match a null argument.
GameObject* CharPlatforms_FindCarrier(const CharPlatforms* platforms, const Entity* body) {
    if (!platforms || !body)
        return nullptr;
    for (int32_t i = 0; i < platforms->count; ++i)
        if (platforms->entries[i].body == body)
            return platforms->entries[i].carrier;
    return nullptr;
}
