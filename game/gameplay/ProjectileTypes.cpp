/*
 * Looks up projectile rows by type number through a replaceable table pointer and row count, which
 * start at the three built-in rows and must change together, since the search trusts the count.
 */
#include "game/gameplay/ProjectileTypes.h"

namespace {

// The game's projectile types: the three pick-up icons (jump, speed boost
// and rider shield).
constexpr int32_t kProjectileGameTypes = 3;
constinit ProjectileTypeRow g_projectileGameTable[kProjectileGameTypes] = {
    {204, nullptr, nullptr},
    {205, nullptr, nullptr},
    {206, nullptr, nullptr},
};

}  // namespace

constinit ProjectileTypeRow* Projectile_TypeTable = g_projectileGameTable;
constinit int32_t Projectile_TypeCount = kProjectileGameTypes;

ProjectileTypeRow* ProjectileTypes_Find(int16_t type) {
    if (!Projectile_TypeTable)
        return nullptr;
    for (int32_t i = 0; i < Projectile_TypeCount; ++i)
        if (Projectile_TypeTable[i].type == type)
            return &Projectile_TypeTable[i];
    return nullptr;
}

bool ProjectileTypes_SetCallbacks(int16_t type, ProjectileHitFn onHit,
                                  ProjectileUpdateFn onUpdate) {
    ProjectileTypeRow* row = ProjectileTypes_Find(type);
    if (!row)
        return false;
    // Both callbacks are overwritten, so passing null for one clears it.
    row->onHit = onHit;
    row->onUpdate = onUpdate;
    return true;
}

void ProjectileTypesResetForTests() {
    // Clears the built-in rows, not those of a table put in their place, then points back at them.
    for (ProjectileTypeRow& row : g_projectileGameTable) {
        row.onHit = nullptr;
        row.onUpdate = nullptr;
    }
    Projectile_TypeTable = g_projectileGameTable;
    Projectile_TypeCount = kProjectileGameTypes;
}
