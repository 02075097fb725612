/*
 * Holds the two tables of collectable rows and answers what the game asks of them: which row has a
 * key or role, how pickups scale and fall in an area, which rows are off. PickupTypes_Select
 * copies a role record into Pickups_Types, and the lookups read through it, so row numbers and key
 * letters have meaning for the selected table only. The record points at the static rows, so
 * disabled flags and scaled sizes are written into the tables themselves. The older views are
 * copies made at selection. Balloon effects go their own way: registered, resolved by name, then
 * found by key.
 */
#include "game/gizmokinds/pickups/PickupTypes.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "game/characters/Boosts.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/PickupSet.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/PickupProgressSeams.h"
#include "game/progress/ProgressSeams.h"

#include <cstring>

// Any non-zero value makes Pickups_UpdateTypeEnables switch off every row but the charkit's.
constinit int32_t Game_ChallengeState = 0;
// Non-zero switches the curio row off in Pickups_UpdateTypeEnables; it plays no part there while a
// challenge runs.
constinit int32_t Game_TallyMode = 0;
constinit int32_t Game_CoinRedirect = -1;
constinit int32_t Game_PickupSoundsMuted = 0;

// Pickups_ApplyLevelSettings replaces the scale and gravity alone, so the magnet, coin mode, hooks
// and delays keep their last values from one level to the next unless something else sets them.
constinit PickupLevelValues Pickups_Level;

namespace {

// Area flags of the area list the pickups read.
constexpr uint32_t kPickupTypesNoPickupGravity = 1u << 9;

// The parameters are not in the order of the fields: the initialiser is positional and must follow
// PickupTypeRow exactly, so a field added or moved there has to be matched here. The disabled
// flag, character, frame callback and both scaled sizes are not parameters; they start as zero or
// null and are filled at run time where needed.
#define PICKUPTYPES_ROW(name, key, flags, value, model, variants, r, g, b, radius, height, scale, \
                        spare, extraA, extraB, collectFx, appearFx, sparkleFx, appear, collect,   \
                        cb, power)                                                                \
    {                                                                                             \
        name, appear, collect, flags, power, key, variants, {r, g, b}, 0, model, nullptr, radius, \
            height, scale, spare, nullptr, cb, extraA, extraB, value, collectFx, appearFx,        \
            sparkleFx, 0.0f, 0.0f                                                                 \
    }

// The rows of every variant but 1.
#define PICKUPTYPES_R0                                                                       \
    PICKUPTYPES_ROW("Silver Coin", 's', 0x240, 10, 173, 4, 0xDF, 0xDF, 0xDF, 0.045f, 0.045f, \
                    10.0f, 0.0f, -1, -1, -1, -1, -1, nullptr, "PickupCoin", Pickup_CollectCoin, 0)
#define PICKUPTYPES_R1                                                                             \
    PICKUPTYPES_ROW("Gold Coin", 'g', 0x240, 100, 181, 4, 0xFF, 0xDF, 0x00, 0.045f, 0.045f, 10.0f, \
                    0.0f, -1, -1, -1, -1, -1, nullptr, "PickupCoin", Pickup_CollectCoin, 0)
// The flags 0x740 add kPickupLargeCoin and kPickupRumble to the 0x240 (kPickupOwnSound and
// kPickupCounts) of the two smaller coins. The scale factor is 6 instead of 10, so the scaled
// radius is 0.045 x 6 = 0.27 against their 0.45.
#define PICKUPTYPES_R2                                                                             \
    PICKUPTYPES_ROW("Blue Coin", 'b', 0x740, 1000, 189, 4, 0x5F, 0x7F, 0xFF, 0.045f, 0.045f, 6.0f, \
                    0.0f, -1, -1, -1, 132, 53, "PickupCoinB", "PickupCoinB", Pickup_CollectCoin,   \
                    0)
#define PICKUPTYPES_R3                                                                          \
    PICKUPTYPES_ROW("Purple Coin", 'p', 0x740, 10000, 220, 4, 0xFF, 0x5F, 0xFF, 0.045f, 0.045f, \
                    6.0f, 0.0f, -1, -1, -1, 132, 54, "PickupCoinB", "PickupCoinB",              \
                    Pickup_CollectCoin, 0)
// 0x145 is kPickupTiltSpin, kPickupCurio, kPickupCounts and kPickupRumble. The value is 0, which
// is what lets kPickupCounts put the row in the level's pickup counter.
#define PICKUPTYPES_R4                                                                            \
    PICKUPTYPES_ROW("Curio", 'm', 0x145, 0, 196, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.15f, 2.0f, 0.05f, \
                    198, 199, -1, 138, -1, "MK-Appear", nullptr, Pickup_CollectCurio, 0)
// 0x182 is kPickupSpin, kPickupAlwaysHeight and kPickupRumble. Without kPickupCounts, hearts and
// health stay out of the level's pickup counter.
#define PICKUPTYPES_R5                                                                             \
    PICKUPTYPES_ROW("Heart", 'h', 0x182, 0, 193, 0, 0xFF, 0xFF, 0xFF, 0.1f, 0.08f, 4.0f, 0.0f, -1, \
                    -1, 134, 134, -1, nullptr, nullptr, Pickup_CollectHeart, 0)
#define PICKUPTYPES_R6                                                                          \
    PICKUPTYPES_ROW("Health", 'e', 0x182, 0, 193, 0, 0xFF, 0xFF, 0xFF, 0.1f, 0.08f, 4.0f, 0.0f, \
                    -1, -1, 134, 134, -1, nullptr, nullptr, Pickup_CollectHealth, 0)
#define PICKUPTYPES_R7                                                                             \
    PICKUPTYPES_ROW("Red Slab", 'r', 0x149, 0, 211, 0, 0xFF, 0xFF, 0xFF, 0.12f, 0.06f, 2.0f, 0.1f, \
                    -1, -1, 134, 134, -1, "MK-Appear", nullptr, Pickup_CollectSlab, 0)
#define PICKUPTYPES_R8                                                                         \
    PICKUPTYPES_ROW("Green Slab", 'k', 0x149, 0, 212, 0, 0xFF, 0xFF, 0xFF, 0.12f, 0.06f, 2.0f, \
                    0.1f, -1, -1, 134, 134, -1, "MK-Appear", nullptr, Pickup_CollectSlab, 0)
#define PICKUPTYPES_R9                                                                        \
    PICKUPTYPES_ROW("Blue Slab", 'l', 0x149, 0, 213, 0, 0xFF, 0xFF, 0xFF, 0.12f, 0.06f, 2.0f, \
                    0.1f, -1, -1, 134, 134, -1, "MK-Appear", nullptr, Pickup_CollectSlab, 0)
#define PICKUPTYPES_R10                                                                           \
    PICKUPTYPES_ROW("Charkit", 'c', 0x121, 0, 201, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.15f, 2.0f,      \
                    0.05f, -1, -1, 137, 138, -1, "MK-Appear", "MK-Pickup", Pickup_CollectCharkit, \
                    0)
#define PICKUPTYPES_R11                                                                         \
    PICKUPTYPES_ROW("Torpedo", 't', 0x102, 0, 130, 0, 0xFF, 0xFF, 0xFF, 0.1f, 0.1f, 5.0f, 0.0f, \
                    -1, -1, -1, -1, -1, nullptr, nullptr, nullptr, 0)
// Pickup_CollectPowerUp does double duty: PickupTypes_fillViews compares against it to find the
// rows that need the power-up callbacks in the older view.
#define PICKUPTYPES_R12                                                                        \
    PICKUPTYPES_ROW("Power Up", 'u', 0x101, 0, 202, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.125f, 2.0f, \
                    0.05f, 207, -1, -1, -1, -1, "MK-Appear", nullptr, Pickup_CollectPowerUp, 0)
#define PICKUPTYPES_R13                                                                           \
    PICKUPTYPES_ROW("GoodieFlag", 'f', 0x101, 0, 196, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.15f, 2.0f,   \
                    0.05f, 198, 199, -1, 138, -1, "MK-Appear", nullptr, Pickup_CollectArcadeFlag, \
                    0)
#define PICKUPTYPES_R14                                                                           \
    PICKUPTYPES_ROW("BaddieFlag", 'x', 0x101, 0, 196, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.15f, 2.0f,   \
                    0.05f, 198, 199, -1, 138, -1, "MK-Appear", nullptr, Pickup_CollectArcadeFlag, \
                    0)
#define PICKUPTYPES_R15                                                                            \
    PICKUPTYPES_ROW("Double Damage", 'a', 0x101, 0, 203, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.125f,      \
                    2.0f, 0.05f, 207, -1, -1, -1, -1, "MK-Appear", nullptr, Pickup_CollectPowerUp, \
                    0)
// The last argument becomes powerUpParam. Rows 16 to 18 carry 247, 248 and 249 in turn; the other
// rows of both tables have 0.
#define PICKUPTYPES_R16                                                                            \
    PICKUPTYPES_ROW("Weapons Power Up", 'w', 0x19101, 0, 204, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.125f, \
                    2.0f, 0.05f, 208, -1, -1, -1, -1, "MK-Appear", nullptr, Pickup_CollectPowerUp, \
                    247)
#define PICKUPTYPES_R17                                                                            \
    PICKUPTYPES_ROW("Jump Power Up", 'j', 0x13101, 0, 205, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.125f,    \
                    2.0f, 0.05f, 209, -1, -1, -1, -1, "MK-Appear", nullptr, Pickup_CollectPowerUp, \
                    248)
#define PICKUPTYPES_R18                                                                        \
    PICKUPTYPES_ROW("Nitro Boost Power Up", 'n', 0x13101, 0, 206, 0, 0xFF, 0xFF, 0xFF, 0.125f, \
                    0.125f, 2.0f, 0.05f, 210, -1, -1, -1, -1, "MK-Appear", nullptr,            \
                    Pickup_CollectPowerUp, 249)
// This row and the two balloon counters after it have no collect callback and no role, so
// Pickups_RoleRow cannot name them; Pickups_RowOfKey still finds them by their letters.
#define PICKUPTYPES_R19                                                                           \
    PICKUPTYPES_ROW("Super Counter", 'z', 0x149, 0, 218, 0, 0xFF, 0xFF, 0xFF, 0.12f, 0.06f, 2.0f, \
                    0.1f, -1, -1, 9, 9, -1, "MK-Appear", nullptr, nullptr, 0)
// The collect effect -3 is not an effect index but a key into PickupTypes_balloons, where it
// stands for the first burst. The green counter below uses -2 for the second. Both numbers must
// stay in step with that array.
#define PICKUPTYPES_R20                                                                       \
    PICKUPTYPES_ROW("Blue Balloon Counter", 'd', 0x20141, 0, 216, 0, 0xFF, 0xFF, 0xFF, 0.12f, \
                    0.06f, 2.0f, 0.1f, -1, -1, -3, 9, -1, "MK-Appear", "balloon_pop", nullptr, 0)
#define PICKUPTYPES_R21                                                                        \
    PICKUPTYPES_ROW("Green Balloon Counter", 'o', 0x20141, 0, 217, 0, 0xFF, 0xFF, 0xFF, 0.12f, \
                    0.06f, 2.0f, 0.1f, -1, -1, -2, 9, -1, "MK-Appear", "balloon_pop", nullptr, 0)

// The order is part of the contract: kPickupTypesMainRecord and kPickupTypesDenominations refer to
// these rows by number, so inserting or moving a row means renumbering them. The array is not
// const because the run-time fields are written in place.
PickupTypeRow PickupTypes_main[] = {
    PICKUPTYPES_R0,  PICKUPTYPES_R1,  PICKUPTYPES_R2,  PICKUPTYPES_R3,  PICKUPTYPES_R4,
    PICKUPTYPES_R5,  PICKUPTYPES_R6,  PICKUPTYPES_R7,  PICKUPTYPES_R8,  PICKUPTYPES_R9,
    PICKUPTYPES_R10, PICKUPTYPES_R11, PICKUPTYPES_R12, PICKUPTYPES_R13, PICKUPTYPES_R14,
    PICKUPTYPES_R15, PICKUPTYPES_R16, PICKUPTYPES_R17, PICKUPTYPES_R18, PICKUPTYPES_R19,
    PICKUPTYPES_R20, PICKUPTYPES_R21,
};

// Variant 1's curio shows a character (none until the data set names one).
int16_t PickupTypes_variant1CurioCharacter = -1;

// Variant 1's rows: rows 0 to 7 as above (its curio with model 197 and a
// character), then the charkit, torpedo, power-up and the two arcade flags,
// then the four crests of that data set.
PickupTypeRow PickupTypes_variant1[] = {
    PICKUPTYPES_R0,
    PICKUPTYPES_R1,
    PICKUPTYPES_R2,
    PICKUPTYPES_R3,
    PICKUPTYPES_ROW("Curio", 'm', 0x145, 0, 197, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.15f, 2.0f, 0.05f,
                    198, 199, -1, 138, -1, "MK-Appear", nullptr, Pickup_CollectCurio, 0),
    PICKUPTYPES_R5,
    PICKUPTYPES_R6,
    PICKUPTYPES_R7,
    PICKUPTYPES_R10,
    PICKUPTYPES_R11,
    PICKUPTYPES_R12,
    PICKUPTYPES_R13,
    PICKUPTYPES_R14,
    PICKUPTYPES_ROW("Crest North", 'z', 0x945, 0, 323, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.15f, 2.0f,
                    0.05f, -1, -1, -1, 138, -1, "MK-Appear", nullptr, Pickup_CollectCrest, 0),
    PICKUPTYPES_ROW("Crest East", 'q', 0x945, 0, 324, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.15f, 2.0f,
                    0.05f, -1, -1, -1, 138, -1, "MK-Appear", nullptr, Pickup_CollectCrest, 0),
    PICKUPTYPES_ROW("Crest South", 'w', 0x945, 0, 325, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.15f, 2.0f,
                    0.05f, -1, -1, -1, 138, -1, "MK-Appear", nullptr, Pickup_CollectCrest, 0),
    PICKUPTYPES_ROW("Crest West", 'o', 0x945, 0, 326, 0, 0xFF, 0xFF, 0xFF, 0.125f, 0.15f, 2.0f,
                    0.05f, -1, -1, -1, 138, -1, "MK-Appear", nullptr, Pickup_CollectCrest, 0),
};

#undef PICKUPTYPES_ROW
#undef PICKUPTYPES_R0
#undef PICKUPTYPES_R1
#undef PICKUPTYPES_R2
#undef PICKUPTYPES_R3
#undef PICKUPTYPES_R4
#undef PICKUPTYPES_R5
#undef PICKUPTYPES_R6
#undef PICKUPTYPES_R7
#undef PICKUPTYPES_R8
#undef PICKUPTYPES_R9
#undef PICKUPTYPES_R10
#undef PICKUPTYPES_R11
#undef PICKUPTYPES_R12
#undef PICKUPTYPES_R13
#undef PICKUPTYPES_R14
#undef PICKUPTYPES_R15
#undef PICKUPTYPES_R16
#undef PICKUPTYPES_R17
#undef PICKUPTYPES_R18
#undef PICKUPTYPES_R19
#undef PICKUPTYPES_R20
#undef PICKUPTYPES_R21

// One list serves both tables because each begins with the same four coins, worth 10, 100, 1000
// and 10000. A table that started differently would need its own list.
constexpr uint8_t kPickupTypesDenominations[kPickupDenominations] = {0, 1, 2, 3};
constexpr uint8_t kPickupTypesNone = kPickupRoleAbsent;

// The numbers in the long list follow the order of PickupRole, not that of the rows. The first
// four read: curio in row 4, its replacement the blue coin in row 2, red slab in row 7, its
// replacement the purple coin in row 3. The four absent entries are the crests.
constexpr PickupRoleRecord kPickupTypesMainRecord = {
    PickupTypes_main,
    kPickupTypesDenominations,
    uint16_t(sizeof PickupTypes_main / sizeof PickupTypes_main[0]),
    {4,
     2,
     7,
     3,
     8,
     9,
     11,
     0,
     1,
     2,
     3,
     5,
     6,
     12,
     10,
     13,
     14,
     15,
     kPickupTypesNone,
     kPickupTypesNone,
     kPickupTypesNone,
     kPickupTypesNone,
     16,
     17,
     18},
    {4, 3, 3}};

// The rows after the red slab sit elsewhere than in the main table: the charkit is row 8 here and
// row 10 there. Green and blue slabs, double damage and the three special power-ups are absent,
// while the crests take rows 13 to 16.
constexpr PickupRoleRecord kPickupTypesVariant1Record = {
    PickupTypes_variant1,
    kPickupTypesDenominations,
    uint16_t(sizeof PickupTypes_variant1 / sizeof PickupTypes_variant1[0]),
    {4,
     2,
     7,
     3,
     kPickupTypesNone,
     kPickupTypesNone,
     9,
     0,
     1,
     2,
     3,
     5,
     6,
     10,
     8,
     11,
     12,
     kPickupTypesNone,
     13,
     14,
     15,
     16,
     kPickupTypesNone,
     kPickupTypesNone,
     kPickupTypesNone},
    {4, 3, 3}};

// The older views of the selected table.
constexpr int32_t kPickupTypesMaxRows = 22;
// Static storage, because PickupKinds_Set and Pickups_GameSet are handed these arrays by pointer.
// Each selection overwrites them in place.
PickupKind PickupTypes_kinds[kPickupTypesMaxRows];
PickupType PickupTypes_setTypes[kPickupTypesMaxRows];

void PickupTypes_powerUpAppear(PickupObject* pickup) { PowerUpPickup_OnAppear(pickup); }

// Copies the selected rows into the two older layouts. It reads Pickups_Types, so it has to run
// after the record has been assigned. Row numbers are the same in all three layouts.
void PickupTypes_fillViews() {
    const PickupRoleRecord& t = Pickups_Types;
    // Both arrays have 22 places, exactly the size of the main table; the clamp keeps a longer
    // table from writing past them.
    const int32_t n = t.count < kPickupTypesMaxRows ? t.count : kPickupTypesMaxRows;
    for (int32_t i = 0; i < n; ++i) {
        const PickupTypeRow& row = t.rows[i];
        PickupKind& k = PickupTypes_kinds[i];
        // Clears what the previous selection left. Row 10 is a power-up in variant 1 and the
        // charkit in the main table, so without this the charkit would keep the power-up callbacks
        // after a change of table.
        k = PickupKind{};
        k.name = row.name;
        k.key = uint8_t(row.key);
        k.appearEffect = row.appearEffect;
        k.flags = row.flags;
        k.colours[0] = row.colour[0];
        k.colours[1] = row.colour[1];
        k.colours[2] = row.colour[2];
        // Rows store three colour components; the fourth is always full.
        k.colours[3] = 0xFF;
        k.sizes[0] = row.radius;
        k.sizes[1] = row.height;
        k.specialIndex = row.model;
        // Matching on the callback instead of the role covers the whole family at once: rows 12
        // and 15 to 18 of the main table, and row 10 of variant 1.
        if (row.collect == Pickup_CollectPowerUp) {
            k.onAppear = PickupTypes_powerUpAppear;
            k.onCollect = PowerUpPickup_OnCollect;
        }
        // The second size is worked out here from the unscaled radius, so it does not depend on
        // scaledRadius being filled. The gold coin gives model 181 with sizes 0.045 and 0.45.
        PickupTypes_setTypes[i] = {row.model, {row.radius, row.radius * row.scaleFactor}};
    }
    PickupKinds_Set(PickupTypes_kinds, n);
    // The one kind the power-up handler leaves alone: none.
    PickupKinds_Table.excludedKind = -1;
    Pickups_GameSet.types = PickupTypes_setTypes;
    Pickups_GameSet.typeCount = n;
    // The smallest denomination, which is row 0 in both tables.
    Pickups_GameSet.coinType = int8_t(t.denominations[0]);
}

// The balloon burst effects.
struct PickupTypesBalloon {
    // Stays -1 until Pickups_ResolveBalloons finds the effect by its name.
    int32_t handle;
    const char* name;
    // The same negative number that a row holds in collectEffect.
    int32_t key;
};
PickupTypesBalloon PickupTypes_balloons[2] = {{-1, "BALLOON_BURST_01", -3},
                                              {-1, "BALLOON_BURST_02", -2}};
// Gates both the name lookup and the query, so variants without the burst effects get -1
// throughout.
int32_t PickupTypes_balloonsRegistered = 0;

// Null for an index out of range and also while no area list is loaded, so callers need one check
// to fall back to their defaults.
const AreaData* PickupTypes_area(int32_t area) {
    return area >= 0 && area < Areas_Count && Areas_List ? &Areas_List[area] : nullptr;
}

}  // namespace

constinit PickupRoleRecord Pickups_Types = kPickupTypesMainRecord;

// Makes one table current and brings its run-time fields back to their starting state.
// Pickups_Types is assigned first because the loop and the older views both work through it.
void PickupTypes_Select(int32_t variant) {
    Pickups_Types =
        variant == kGameVariantFenn ? kPickupTypesVariant1Record : kPickupTypesMainRecord;
    // The row holds the address of the character word, not its value, so a character set later is
    // seen without selecting again. Index 4 is the curio; moving that row means changing it here
    // too.
    if (variant == kGameVariantFenn)
        PickupTypes_variant1[4].character = &PickupTypes_variant1CurioCharacter;
    for (int32_t i = 0; i < Pickups_Types.count; ++i) {
        PickupTypeRow& row = Pickups_Types.rows[i];
        // Every row starts enabled; the true state comes with the next Pickups_UpdateTypeEnables.
        row.disabled = 0;
        row.scaledRadius = row.radius * row.scaleFactor;
        row.scaledHeight = row.height * row.scaleFactor;
    }
    PickupTypes_fillViews();
}

PickupTypeRow* Pickups_Row(int32_t r) {
    return r >= 0 && r < Pickups_Types.count ? &Pickups_Types.rows[r] : nullptr;
}

// Callers must expect -1, since the answer depends on the table: kPickupRoleGreenSlab is row 8 in
// the main table and absent in variant 1.
int32_t Pickups_RoleRow(int32_t role) {
    if (role < 0 || role >= kPickupRoles)
        return -1;
    const uint8_t r = Pickups_Types.roles[role];
    // An index at or past the row count is treated like an absent role, so a result other than -1
    // can be used to index the rows directly.
    return r == kPickupRoleAbsent || r >= Pickups_Types.count ? -1 : int32_t(r);
}

// The first match wins, so a letter must be unique within its table. It need not be unique across
// tables: 'w' is the weapons power-up, row 16, in the main table and the south crest, row 15, in
// variant 1.
int32_t Pickups_RowOfKey(char key) {
    for (int32_t i = 0; i < Pickups_Types.count; ++i)
        if (Pickups_Types.rows[i].key == key)
            return i;
    return -1;
}

int32_t Pickups_IsCoinType(int32_t row) {
    for (int32_t d = 0; d < kPickupDenominations; ++d)
        if (Pickups_Types.denominations[d] == row)
            return 1;
    return 0;
}

// The tests run from strongest to weakest. The no-gravity flag gives 6 whatever else is set; after
// that a vehicle area gives 5, or 3 if it is also a bonus area. A bonus area without vehicles
// stays at 1, as does an unknown area.
float Pickups_AreaScale(int32_t area) {
    const AreaData* a = PickupTypes_area(area);
    if (!a)
        return 1.0f;
    if (a->flags & kPickupTypesNoPickupGravity)
        return 6.0f;
    if (!(a->flags & kAreaFlagVehicle))
        return 1.0f;
    return (a->flags & kAreaFlagBonus) ? 3.0f : 5.0f;
}

// Negative values pull downwards. An area with the no-gravity flag gives 0 except in the one intro
// level, which keeps the ordinary -6; vehicle areas pull harder at -20.
float Pickups_AreaGravity(int32_t level, int32_t area) {
    const AreaData* a = PickupTypes_area(area);
    if (!a)
        return -6.0f;
    if (a->flags & kPickupTypesNoPickupGravity) {
        const LevelData* intro = Levels_QfrgIntro;
        // The level is compared by its address in the list, so the index has to be checked against
        // the list's bounds before the element is formed.
        const bool isIntro = intro && Levels_List && level >= 0 && level < Levels_Count &&
                             &Levels_List[level] == intro;
        return isIntro ? -6.0f : 0.0f;
    }
    return (a->flags & kAreaFlagVehicle) ? -20.0f : -6.0f;
}

// The manager's own values take precedence over the area rules and replace both numbers together.
// With a null world the level index becomes -1, which never matches the intro level, so a
// no-gravity area then gives 0.
void Pickups_ApplyLevelSettings(WorldInfo* world) {
    if (GizmoPickupManager* m = GizmoPickupManager_Of(world)) {
        Pickups_Level.scale = m->pickupScale;
        Pickups_Level.gravity = m->pickupGravity;
    } else {
        Pickups_Level.scale = Pickups_AreaScale(currentAreaIndex);
        Pickups_Level.gravity =
            Pickups_AreaGravity(world ? world->levelIndex : -1, currentAreaIndex);
    }
}

// Works every flag out afresh on each call, so a row comes back as soon as the reason for
// switching it off has gone. Roles missing from the table are -1 and match no row.
void Pickups_UpdateTypeEnables(WorldInfo*) {
    const PickupRoleRecord& t = Pickups_Types;
    const int32_t charkit = Pickups_RoleRow(kPickupRoleCharkit);
    const int32_t curio = Pickups_RoleRow(kPickupRoleCurio);
    const int32_t powerUp = Pickups_RoleRow(kPickupRolePowerUp);
    const int32_t heart = Pickups_RoleRow(kPickupRoleHeart);
    const int32_t slabs[3] = {Pickups_RoleRow(kPickupRoleRedSlab),
                              Pickups_RoleRow(kPickupRoleGreenSlab),
                              Pickups_RoleRow(kPickupRoleBlueSlab)};
    const uint32_t areaFlags = Areas_CurrentFlags();
    const uint8_t found = Pickups_AreaSlabsFound();
    const bool arcadeRestricted = Arcade_On && ArcadeManager_HasModeFlag(0x10);
    for (int32_t i = 0; i < t.count; ++i) {
        PickupTypeRow& row = t.rows[i];
        // A challenge turns the usual rule round: the charkit, otherwise always off, is the one
        // row left on. The continue keeps the rules below from touching that result.
        if (Game_ChallengeState != 0) {
            row.disabled = i == charkit ? 0 : 1;
            continue;
        }
        bool off = i == charkit;
        // The found bits start at 0x02: red is 0x02, green 0x04, blue 0x08. With found equal to
        // 0x06 the red and green slabs are off and the blue one stays.
        for (int32_t s = 0; s < 3; ++s)
            if (i == slabs[s] && (found & (0x02 << s)))
                off = true;
        if (i == curio && Game_TallyMode)
            off = true;
        if (i == powerUp && (areaFlags & kAreaFlagSuperBonus))
            off = true;
        // Hearts and power-ups are exempt from this rule alone. A power-up already switched off by
        // a super bonus area stays off.
        if (arcadeRestricted && i != heart && i != powerUp)
            off = true;
        row.disabled = off ? 1 : 0;
    }
}

// Records the choice without looking anything up, so it has to run before Pickups_ResolveBalloons
// for the handles to be found.
void Pickups_RegisterBalloons(int32_t variant) {
    PickupTypes_balloonsRegistered = variant == 2 || variant == 3 ? 1 : 0;
}

// Writes both handles on every call, so those of an earlier load do not linger when the effects
// are no longer registered.
void Pickups_ResolveBalloons() {
    for (PickupTypesBalloon& b : PickupTypes_balloons)
        b.handle = PickupTypes_balloonsRegistered ? Vfx_FindByName(b.name) : -1;
}

// Gives -1 for an unknown key as well as for effects that are not registered. Key -3 returns the
// handle of BALLOON_BURST_01.
int32_t Pickups_BalloonEffect(int32_t key) {
    if (!PickupTypes_balloonsRegistered)
        return -1;
    for (const PickupTypesBalloon& b : PickupTypes_balloons)
        if (b.key == key)
            return b.handle;
    return -1;
}

constinit int32_t Pickups_SelectedKind = -1;

// Puts the file's shared state back so that one test cannot affect the next.
void PickupTypesResetForTests() {
    Pickups_SelectedKind = -1;
    Game_ChallengeState = 0;
    Game_TallyMode = 0;
    Game_CoinRedirect = -1;
    Game_PickupSoundsMuted = 0;
    // Also clears the radius and veto hooks a test may have installed.
    Pickups_Level = PickupLevelValues{};
    for (PickupTypesBalloon& b : PickupTypes_balloons)
        b.handle = -1;
    PickupTypes_balloonsRegistered = 0;
    PickupTypes_variant1CurioCharacter = -1;
    // Comes last and through the normal path, so the rows' run-time fields and the older views are
    // rebuilt along with the record.
    PickupTypes_Select(kGameVariantTavi2);
}
