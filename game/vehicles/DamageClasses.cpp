/*
 * Fills the table of damage classes from a keyword text file and answers lookups on it. Loading
 * installs an outer keyword table whose DAMAGECLASS handler resets one entry, makes it current and
 * pushes the inner table. The inner handlers write into that current entry through one shared
 * pointer, so they depend on a DAMAGECLASS line having run first; DAMAGECLASSEND pops their table
 * again. Lookups clamp the index, so an index out of range in a vehicle record still reads an
 * entry of the table.
 */
#include "game/vehicles/DamageClasses.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "game/vehicles/VehicleRecord.h"

#include <cmath>

const char kDamageClassFile[] = "Stuff\\Vehicles\\DamageClasses.txt";

namespace {

constexpr uint8_t kDamageClassDefaultFlags = kDamageClassProjectiles | kDamageClassExplosions |
                                             kDamageClassImpactTerrain | kDamageClassImpactVehicle;

// At program start classes 0 to 7 hold their default flags and nothing
// else; class 8 holds nothing until the file sets it.
constexpr DamageClass kDamageClassesAtStart[kDamageClassCount] = {
    {0, 0, 0, 0, 0, 0, 0, kDamageClassDefaultFlags, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, kDamageClassDefaultFlags, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, kDamageClassDefaultFlags, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, kDamageClassDefaultFlags, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, kDamageClassDefaultFlags, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, kDamageClassDefaultFlags, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, kDamageClassDefaultFlags, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, kDamageClassDefaultFlags, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

constinit DamageClass g_damageClasses[kDamageClassCount] = {
    kDamageClassesAtStart[0], kDamageClassesAtStart[1], kDamageClassesAtStart[2],
    kDamageClassesAtStart[3], kDamageClassesAtStart[4], kDamageClassesAtStart[5],
    kDamageClassesAtStart[6], kDamageClassesAtStart[7], kDamageClassesAtStart[8],
};

// The class the keywords of the class table act on (the reader is not
// re-entrant).
constinit DamageClass* g_damageClassCurrent = nullptr;

// Keeps an index inside the nine entries: -3 gives 0 and 12 gives 8.
int32_t DamageClassClampIndex(int32_t n) { return n < 0 ? 0 : (n > 8 ? 8 : n); }

// A number of the line clamped into [lo, hi]; one that is not finite reads
// as 0.
float DamageClassFloat(QoFPar* r, float lo, float hi) {
    float v = QoFParGetFloat(r);
    // This test comes before the clamp because a NaN fails both comparisons below and would pass
    // through unchanged.
    if (!std::isfinite(v))
        v = 0.0f;
    return v < lo ? lo : (v > hi ? hi : v);
}
// The fraction is cut off, so 2.9 is stored as 2. The callers pass a hi of at most 255, which
// keeps the conversion within a byte.
uint8_t DamageClassByte(QoFPar* r, float hi) { return uint8_t(DamageClassFloat(r, 0.0f, hi)); }

// Bit n of a class mask: below 0 is bit 0, above 7 none.
uint8_t DamageClassMaskBit(int32_t n) { return n > 7 ? 0 : uint8_t(1u << (n < 0 ? 0 : n)); }

// The next word is "true" in any case.
bool DamageClassWordTrue(QoFPar* r) {
    char word[16];
    return QoFParCopyWord(r, word, sizeof word) && QoStrICmp(word, "true") == 0;
}
void DamageClassFlag(QoFPar* r, uint8_t bit) {
    DamageClass* c = g_damageClassCurrent;
    // A word other than "true", or no word, clears the bit, so a keyword without its value
    // switches the flag off.
    if (DamageClassWordTrue(r))
        c->flags = uint8_t(c->flags | bit);
    else
        c->flags = uint8_t(c->flags & ~bit);
}

#define DAMAGECLASS_C g_damageClassCurrent
void DamageClass_ImpactVehicle(QoFPar* r) { DamageClassFlag(r, kDamageClassImpactVehicle); }
void DamageClass_ImpactTerrain(QoFPar* r) { DamageClassFlag(r, kDamageClassImpactTerrain); }
void DamageClass_Projectiles(QoFPar* r) { DamageClassFlag(r, kDamageClassProjectiles); }
void DamageClass_Explosions(QoFPar* r) { DamageClassFlag(r, kDamageClassExplosions); }
void DamageClass_CanDestroyArmour(QoFPar* r) { DamageClassFlag(r, kDamageClassCanDestroyArmour); }
void DamageClass_SuperVehicle(QoFPar* r) { DamageClassFlag(r, kDamageClassSuperVehicle); }
void DamageClass_PlayerBlock(QoFPar* r) { DamageClassFlag(r, kDamageClassKnockoutPlayerBlock); }
void DamageClass_MinVehicle(QoFPar* r) {
    DAMAGECLASS_C->minImpactForceVehicle = DamageClassFloat(r, 0.0f, 10.0f);
}
void DamageClass_MinTerrain(QoFPar* r) {
    DAMAGECLASS_C->minImpactForceTerrain = DamageClassFloat(r, 0.0f, 10.0f);
}
void DamageClass_MinArmour(QoFPar* r) {
    DAMAGECLASS_C->minImpactForceArmour = DamageClassFloat(r, 0.0f, 10.0f);
}
void DamageClass_MinKnockout(QoFPar* r) {
    DAMAGECLASS_C->minImpactForceKnockout = DamageClassFloat(r, 0.0f, 10.0f);
}
void DamageClass_HitPointDamage(QoFPar* r) {
    DAMAGECLASS_C->impactHitPointDamage = DamageClassByte(r, 10.0f);
}
// Replaces the whole mask, so a DAMAGECLASSMASK line after DAMAGECLASSMASK_EXC lines undoes them.
void DamageClass_Mask(QoFPar* r) { DAMAGECLASS_C->damageClassMask = DamageClassByte(r, 255.0f); }
void DamageClass_MaskExc(QoFPar* r) {
    // Takes one class out of the mask: 3 gives bit 8, and 255 becomes 247. A number above 7 has no
    // bit and leaves the mask as it was.
    DAMAGECLASS_C->damageClassMask &= uint8_t(~DamageClassMaskBit(QoFParGetInt(r)));
}
void DamageClass_RespawnCost(QoFPar* r) { DAMAGECLASS_C->respawnCost = DamageClassByte(r, 5.0f); }
void DamageClass_KnockoutMask(QoFPar* r) {
    DAMAGECLASS_C->knockoutClassMask = DamageClassByte(r, 255.0f);
}
void DamageClass_KnockoutInc(QoFPar* r) {
    // Adds one class to the mask: with 2, a mask of 0 becomes 4.
    DAMAGECLASS_C->knockoutClassMask |= DamageClassMaskBit(QoFParGetInt(r));
}
void DamageClass_KnockoutExc(QoFPar* r) {
    DAMAGECLASS_C->knockoutClassMask &= uint8_t(~DamageClassMaskBit(QoFParGetInt(r)));
}
// Takes off the table that DamageClass_Begin pushed. The current class stays set until the load
// ends or another class begins.
void DamageClass_End(QoFPar* r) { QoFParPopCommands(r); }
#undef DAMAGECLASS_C

// The entry with null pointers marks the end of the table.
const QoFParCommand kDamageClassTable[] = {
    {"IMPACTDAMAGE_VEHICLE", DamageClass_ImpactVehicle},
    {"IMPACTDAMAGE_TERRAIN", DamageClass_ImpactTerrain},
    {"PROJECTILES", DamageClass_Projectiles},
    {"EXPLOSIONS", DamageClass_Explosions},
    {"MINIMPACTFORCE_VEHICLE", DamageClass_MinVehicle},
    {"MINIMPACTFORCE_TERRAIN", DamageClass_MinTerrain},
    {"MINIMPACTFORCE_ARMOUR", DamageClass_MinArmour},
    {"MINIMPACTFORCE_KNOCKOUT", DamageClass_MinKnockout},
    {"IMPACTHITPOINTDAMAGE", DamageClass_HitPointDamage},
    {"DAMAGECLASSMASK", DamageClass_Mask},
    {"DAMAGECLASSMASK_EXC", DamageClass_MaskExc},
    {"RESPAWNCOST", DamageClass_RespawnCost},
    {"IMPACTCANDESTROYARMOUR", DamageClass_CanDestroyArmour},
    {"IMPACTKNOCKOUTCLASSMASK", DamageClass_KnockoutMask},
    {"IMPACTKNOCKOUTCLASSMASK_INC", DamageClass_KnockoutInc},
    {"IMPACTKNOCKOUTCLASSMASK_EXC", DamageClass_KnockoutExc},
    {"SUPERVEHICLE", DamageClass_SuperVehicle},
    {"IMPACTKNOCKOUTPLAYERBLOCK", DamageClass_PlayerBlock},
    {"DAMAGECLASSEND", DamageClass_End},
    {nullptr, nullptr},
};

// DAMAGECLASS n: class n (clamped) back to its defaults and current.
void DamageClass_Begin(QoFPar* r) {
    char word[32];
    // A missing number reads as class 0, so that class is reset.
    const int32_t n =
        DamageClassClampIndex(QoFParCopyWord(r, word, sizeof word) ? QoAToI(word) : 0);
    DamageClass* c = &g_damageClasses[n];
    // Class 2 gets bit 4. Class 8 gets 256, which lies outside the 8-bit masks, so no mask can
    // name it.
    c->classBit = 1u << n;
    c->minImpactForceVehicle = 1.5f;
    c->minImpactForceTerrain = 1.5f;
    c->minImpactForceArmour = 2.5f;
    c->minImpactForceKnockout = 0.0f;
    c->damageClassMask = 255;
    c->respawnCost = 0;
    // Bit 0x80 survives the reset while the seven named flags return to their defaults: 0x95
    // becomes 0x8F.
    c->flags = uint8_t((c->flags & 0x80) | kDamageClassDefaultFlags);
    c->knockoutClassMask = 0;
    c->impactHitPointDamage = 1;
    // Set together with the push below, as the handlers in that table write through this pointer
    // without testing it.
    g_damageClassCurrent = c;
    QoFParPushCommands(r, kDamageClassTable);
}

const QoFParCommand kDamageClassOuterTable[] = {
    {"DAMAGECLASS", DamageClass_Begin},
    {nullptr, nullptr},
};

}  // namespace

bool DamageClasses_Load() {
    QoFPar* r = QoFParOpen(kDamageClassFile);
    if (!r)
        return false;
    // The outer table has to be in place before the first line is interpreted.
    QoFParPushCommands(r, kDamageClassOuterTable);
    // The first word of a line picks the handler, which reads its own values from the rest; a line
    // without a word is passed over. Classes that the file does not name keep their earlier
    // contents.
    while (QoFParGetLine(r))
        if (QoFParGetWord(r))
            QoFParInterpretWord(r);
    QoFParClose(r);
    g_damageClassCurrent = nullptr;
    return true;
}

const DamageClass& DamageClass_Get(int32_t index) {
    return g_damageClasses[DamageClassClampIndex(index)];
}

bool DamageClass_CanKnockOut(const DamageClass& a, const DamageClass& b) {
    // With a mask of 6, a can knock out class 1 (bit 2) and class 2 (bit 4) but not class 0 (bit
    // 1). A class not yet read from the file has bit 0 and matches nothing.
    return a.knockoutClassMask != 0 && (a.knockoutClassMask & b.classBit) != 0;
}

bool DamageClass_IsSuperVehicle(const VehicleRecord* vehicle) {
    return vehicle && (DamageClass_Get(vehicle->damageClass).flags & kDamageClassSuperVehicle);
}

void DamageClassesResetForTests() {
    for (int32_t i = 0; i < kDamageClassCount; ++i)
        g_damageClasses[i] = kDamageClassesAtStart[i];
    // The pointer is cleared as well, so no class stays current after a reset.
    g_damageClassCurrent = nullptr;
}
