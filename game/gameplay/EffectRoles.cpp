/*
 * Binds a fixed table of role keywords to particle types and starts effects by type number.
 * ParticleEffectTypes_Load empties two parallel arrays, g_effectRolesNames and
 * ParticleEffect_Slots, then fills them from a text file, matching keywords against
 * kEffectRolesRows, so one slot number indexes all three. A type taken from ParticleEffect_Slots
 * goes to one of the Particles_ functions, which drop the call when it is -1. Before a load has
 * run, the slots therefore start nothing, and a second load throws away the bindings of the first.
 */
#include "game/gameplay/EffectRoles.h"

#include <cstring>

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

// Every slot unbound until the file is read.
constinit int32_t ParticleEffect_Slots[kEffectRoleSlots] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

namespace {

// A row's position in the table is its slot number, so inserting or moving a row shifts the slots
// that the header's enum names, such as Explode1 at 55.
struct EffectRolesRow {
    const char* keyword;
    // 0 fits whatever variant is loaded; another number binds only when that variant, or one below
    // 1, is asked for.
    uint16_t variant;
};

// Slot order. The rows without a keyword are slots this data set has no
// role for; they are never bound.
constexpr EffectRolesRow kEffectRolesRows[kEffectRoleSlots] = {
    {"GizSpellIt_Click", 1},
    {"GizSpellIt_Spark", 1},
    {"GizSpellIt_Ripple", 1},
    {"GizSpellIt_Flash", 1},
    {"GizSpellIt_Sparks", 1},
    {"GizSpellIt_Dust", 1},
    {"GizSpellIt_Trail", 1},
    {"GizMixer_SimSmoke", 1},
    {"GizMixer_BoilSmoke", 1},
    {"GizMixer_Spark", 1},
    {"GizMixer_Bubble", 1},
    {"GizMixer_Done", 1},
    {"GizMixer_PanelPoof", 1},
    {"GizMixer_SwitchMixer", 1},
    {"GizLightBeam_LightBeam1", 0},
    {"GizLightBeam_LightBeam2", 0},
    {"GizLightBeam_MoonBeam1", 0},
    {"GizLightBeam_MoonBeam2", 0},
    {"GizMagic_Red", 1},
    {"GizMagic_Green", 1},
    {"GizMagic_Blue", 1},
    {"GizMagic_Purple", 1},
    {"GizMagic_Good", 1},
    {"GizMagic_Evil", 1},
    {"GizBuildIt_Red", 0},
    {"GizBuildIt_Green", 0},
    {"GizBuildIt_Blue", 0},
    {"GizBuildIt_Purple", 0},
    {"GizBuildIt_Yellow", 0},
    {"GizBuildIt_Orange", 0},
    {"GizBuildIt_Cyan", 0},
    {"GizDigIt_Dig1", 0},
    {"GizDigIt_Dig2", 0},
    {"GizDigIt_Digging", 0},
    {"GizDigIt_Fix1", 0},
    {"GizDigIt_Fix2", 0},
    {"GizDigIt_Red", 0},
    {"GizDigIt_Green", 0},
    {"GizDigIt_Blue", 0},
    {"GizDigIt_Purple", 0},
    {"GizDigIt_Yellow", 0},
    {"GizDigIt_Orange", 0},
    {"GizDigIt_Cyan", 0},
    {"GizHint_Red", 0},
    {"GizHint_Green", 0},
    {"GizHint_Blue", 0},
    {"GizHint_Purple", 0},
    {"GizHint_Yellow", 0},
    {"GizHint_Orange", 0},
    {"GizHint_Cyan", 0},
    {"GizBlowUp_Shiny1", 0},
    {"GizBlowUp_Shiny2", 0},
    {"Toggle", 0},
    {"BlueTrail", 0},
    {"PurpleTrail", 0},
    {"Explode1", 0},
    {"Explode2", 0},
    {"Explode3", 0},
    {"Explode4", 0},
    {"Explode5", 0},
    {"Explode6", 0},
    {"Detonator_Detonate1", 0},
    {"Detonator_Detonate2", 0},
    {"Detonator_Detonate3", 0},
    {"Detonator_Impact", 0},
    {"Photon", 0},
    {"PhotonExplode", 0},
    {"PhotonExplode_s", 0},
    {nullptr, 1},
    {nullptr, 1},
    {"BlackSleep1", 0},
    {"BlackSleep2", 0},
    {"BlackSleep3", 0},
    {"BlackSleep4", 0},
    {"BlackSleepDizzy", 0},
    {"PerfumeCharActive1", 0},
    {"PerfumeCharActive2", 0},
    {"Perfume1", 0},
    {"Perfume2", 0},
    {"PerfumeDizzy", 0},
    {"Sabre_Red", 0},
    {"Sabre_Green", 0},
    {"Sabre_Blue", 0},
    {"Sabre_Purple", 0},
    {"Sabre_RedCombo", 0},
    {"Sabre_GreenCombo", 0},
    {"Sabre_BlueCombo", 0},
    {"Sabre_PurpleCombo", 0},
    {"Sabre_RedSpark", 0},
    {"Sabre_GreenSpark", 0},
    {"Sabre_BlueSpark", 0},
    {"Sabre_PurpleSpark", 0},
    {"Splash", 0},
    {"Splash_Shallow", 0},
    {"Splash_Deep", 0},
    {"Splash_Big", 0},
    {"Splash_Mud", 0},
    {"Foot_splash", 0},
    {"Mist", 0},
    {"RailSpark", 0},
    {"MindControlSpark", 3},
    {"CableSpark", 0},
    {"Magno1", 0},
    {"Magno2", 0},
    {"Flash_Pistol", 0},
    {"Flash_Whip", 0},
    {"Zap", 0},
    {"ZapFail", 3},
    {"Electrocute", 3},
    {"ElectrocuteEnd", 0},
    {"Transform1", 0},
    {"Transform1", 0},
    {"IceCube", 0},
    {"Frozen", 0},
    {"Torpedo_Impact", 0},
    {"Torpedo_Trail", 0},
    {"Curio", 0},
    {"Death1", 0},
    {"Death2", 0},
    {"ExplodeOrange_1A", 0},
    {"ExplodeOrange_1B", 0},
    {"ExplodeOrange_1C", 0},
    {"ExplodeOrange_1D", 0},
    {"ExplodeOrange_1AV", 0},
    {"ExplodeOrange_1BV", 0},
    {"ExplodeOrange_1CV", 0},
    {"ExplodeOrange_2A", 0},
    {"ExplodeOrange_2B", 0},
    {"ExplodeOrange_2C", 0},
    {"ExplodeOrange_3A", 0},
    {"ExplodeOrange_3C", 0},
    {"ExplodeOrange_4A", 0},
    {"CoinBlue", 0},
    {nullptr, 0},
    {"Heart", 0},
    {"HeartBig", 0},
    {"Curio_1", 0},
    {"Curio_2", 0},
    {"Curio_3", 0},
    {"TerrainSurfaceSpark", 0},
    {"TagBlue", 0},
    {"TagGreen", 0},
    {"LavaDie", 0},
    {"Rain", 0},
    {"CharGhost", 0},
    {"TractorBeam_1", 0},
    {"TractorBeam_2", 0},
    {"Punch_1", 0},
    {"Punch_2", 0},
    {"Torch_1", 0},
    {"Torch_2", 0},
    {"Torch_3", 0},
    {"VehicleDust", 0},
    {"VehicleMud", 0},
    {"VehicleWater", 0},
    {"CharDust", 0},
    {"CharMud", 0},
    {"CharWater", 0},
    {"GlassVehicleSmall", 0},
    {"GlassVehicleMedium", 0},
    {"GlassVehicleLarge", 0},
    {nullptr, 3},
    {nullptr, 3},
    {nullptr, 3},
    {"MobSmoke", 0},
    {"MobSpark", 0},
    {"Goop", 3},
    {"GoopStep", 3},
    {"BulletHit", 0},
    {nullptr, 1},
    {nullptr, 1},
    {nullptr, 1},
    {"WandSparkGeneric", 1},
    {"ColdBreath", 1},
};

// The particle type name each slot was last bound to ("" none).
constinit char g_effectRolesNames[kEffectRoleSlots][kEffectRoleNameMax + 1] = {};

// Cutting a name at its first character is enough to empty it, as readers stop at the terminator.
// Both arrays are reset together so that no name from an earlier load is left beside a cleared
// type.
void EffectRoles_clear() {
    for (int32_t i = 0; i < kEffectRoleSlots; ++i) {
        g_effectRolesNames[i][0] = 0;
        ParticleEffect_Slots[i] = -1;
    }
}

// With variant 1, GizMixer_Spark (1) and Zap (0) apply and ZapFail (3) is refused; with variant 0
// or a negative one all three apply.
bool EffectRoles_applies(const EffectRolesRow& role, int32_t variant) {
    return role.variant == 0 || variant < 1 || role.variant == variant;
}

}  // namespace

// The range test comes before the index, so slot -1 or 174 gives null instead of reading outside
// the table.
const char* EffectRole_Keyword(int32_t slot) {
    return slot >= 0 && slot < kEffectRoleSlots ? kEffectRolesRows[slot].keyword : nullptr;
}

// An unbound slot in range gives an empty string, not null. The pointer leads into the shared name
// table, so its text changes with the next load.
const char* EffectRole_Name(int32_t slot) {
    return slot >= 0 && slot < kEffectRoleSlots ? g_effectRolesNames[slot] : nullptr;
}

// Each line is matched against the slots in order, and the first accepted match ends the search.
// The result counts accepted lines: two lines for one keyword count twice, the later one
// overwriting name and type. Clearing comes before opening, so a null or missing file also drops
// earlier bindings and returns 0.
int32_t ParticleEffectTypes_Load(const char* fileName, int32_t variant) {
    EffectRoles_clear();
    QoFPar* r = fileName ? QoFParOpen(fileName) : nullptr;
    if (!r)
        return 0;
    int32_t bound = 0;
    char word[64];
    char name[64];
    while (QoFParGetLine(r)) {
        // A line that yields no first word is skipped.
        if (!QoFParCopyWord(r, word, int32_t(sizeof word)))
            continue;
        for (int32_t i = 0; i < kEffectRoleSlots; ++i) {
            const EffectRolesRow& role = kEffectRolesRows[i];
            // The null test must come first, since a row without a keyword has no text to compare.
            if (!role.keyword || QoStrICmp(role.keyword, word) != 0)
                continue;
            // The name is read only once a keyword has matched, and each further match on the same
            // line takes the next word. When no word is left the name is made empty, so that
            // strlen does not measure an older one.
            if (!QoFParCopyWord(r, name, int32_t(sizeof name)))
                name[0] = 0;
            const size_t length = std::strlen(name);
            // The limit of 21 leaves room for the terminator in the 22-byte entry, so copying
            // length + 1 bytes fits.
            if (EffectRoles_applies(role, variant) && length <= size_t(kEffectRoleNameMax)) {
                std::memcpy(g_effectRolesNames[i], name, length + 1);
                // The type is looked up now and kept as a number, so the particle libraries have
                // to be loaded before this file is read.
                ParticleEffect_Slots[i] = Particles_FindType(name);
                ++bound;
                break;
            }
            // A refused match puts its name in the keyword's place for the rest of the scan. With
            // variant 1 the line "MindControlSpark Zap foo" is refused at MindControlSpark (3),
            // then matches the later slot Zap and binds it to foo. Both buffers hold 64
            // characters, so the copy fits.
            std::memcpy(word, name, length + 1);
        }
    }
    QoFParClose(r);
    return bound;
}

void Particles_FireEffectXYZ(int32_t type, float x, float y, float z) {
    if (type == -1)
        return;
    const QoVec at = {x, y, z};
    Particles_StartEffectAt(nullptr, type, &at, 1);
}

void Particles_FireEffectDir(int32_t type, const QoVec* position, const QoVec* direction) {
    if (type == -1 || !position || !direction)
        return;
    Particles_StartEffect(nullptr, type, position, direction, nullptr, 1);
}

void Particles_EmitCount(int32_t type, const QoVec* position, int32_t count, uint16_t angleZ,
                         uint16_t angleY) {
    if (type == -1 || !position || count <= 0)
        return;
    VuVec at(*position);
    Particles_EmitRotatedTimed(type, &at, count, angleZ, angleY);
}

void Particles_EmitTurned(int32_t type, const QoVec* position, int32_t count, float duration,
                          const uint16_t* angle) {
    if (type == -1 || !position || count <= 0 || !angle)
        return;
    VuVec at(*position);
    // 0x4000 is 16384 of the 65536 steps in a full turn.
    Particles_EmitRotated(type, &at, count, duration, 0x4000, *angle, nullptr);
}

void Particles_EmitAlong(int32_t type, const QoVec* position, int32_t count, float duration,
                         const QoVec* direction) {
    if (type == -1 || !position || count <= 0)
        return;
    VuVec at(*position);
    // A missing direction is allowed, unlike a missing position, which ends the call above.
    VuVec along(direction ? *direction : QoVec{});
    Particles_EmitAt(type, &at, &along, count, duration, nullptr, nullptr);
}

void Particles_WeatherStep(int32_t type) {
    const WorldInfo* world = WorldInfo_Current;
    // The tests run left to right, so level is read only once world is known to be set, and flags
    // only once level is. QoCameraCurrent is not tested and has to be set before the call.
    if (type == -1 || !world || !world->level || !(world->level->flags & 0x4000u))
        return;
    // Row 3 of the camera matrix is its position and row 2 its forward vector. A camera at (10, 5,
    // 0) looking along +z puts the emitter at (10, 5, 2), so the weather follows the view.
    const QoMtx& m = QoCameraCurrent->mtx;
    VuVec at(QoVec{m.m[3][0] + 2.0f * m.m[2][0], m.m[3][1] + 2.0f * m.m[2][1],
                   m.m[3][2] + 2.0f * m.m[2][2]});
    VuVec still(QoVec{});
    Particles_EmitAt(type, &at, &still, 60, GameFrameTime, nullptr, nullptr);
}

void EffectRolesResetForTests() { EffectRoles_clear(); }
