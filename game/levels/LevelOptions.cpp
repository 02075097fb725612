/*
 * Turns the keyword lines of a level's two option sections into values in the level record, the
 * camera-sock header and a few other systems. Each section has a table pairing keywords with
 * handlers; LevelOptions_read opens the section, publishes the world and the level in two globals,
 * and lets the reader dispatch each line by its first word. Handlers receive only the reader, so
 * the globals are their way to those two targets. The after-load pass ends with a fix-up between
 * two fields and a flag on the level.
 */
#include "game/levels/LevelOptions.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Sound/LevelMusic.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/MessageBoard.h"
#include "game/levels/LevelOptionHandlers.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"
#include "game/vehicles/VehicleNightEffects.h"
#include "game/vehicles/VehicleSetup.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The next section read overwrites both targets, so one section must be finished before another is
// started.
constinit WorldInfo* LevelOptions_World = nullptr;
constinit LevelData* Levels_Configuring = nullptr;
constinit const QoFParCommand* Levels_BeforeLoadTable = nullptr;
constinit void* Levels_BeforeLoadSecond = nullptr;

namespace {

using L = LevelData;

// The music kinds of the three music-id arrays.
constexpr int32_t kMusicKinds[kLevelMusicKinds] = {1, 2, 32};

// Sets or clears a bit of the configured level's flag word; false without a
// level.
bool LevelOption_setFlag(int32_t bit, bool on) {
    LevelData* level = Levels_Configuring;
    if (level)
        LevelData_SetFlag(level, bit, on);
    return level != nullptr;
}

// The keyword alone sets the bit; no value is read from the line, so "metal 0" sets it too. The
// bit number is a template argument, which gets its range checked at compile time.
template <int32_t bit>
void LevelOption_Flag(QoFPar*) {
    static_assert(bit >= 0 && bit < 64);
    LevelOption_setFlag(bit, true);
}

// The sock set the world keeps, null when it has none.
CamSockSetHeader* LevelOption_socks() {
    WorldInfo* world = LevelOptions_World;
    return world ? static_cast<CamSockSetHeader*>(world->camSettings) : nullptr;
}

// ---- "levelbeforeload" --------------------------------------------------------------

void LevelOption_Message(QoFPar* reader) {
    if (WorldInfo* world = LevelOptions_World)
        ZUBOMessageSys::ReadLine(Game_MessageSys, world, reader);
}

constexpr QoFParCommand kBeforeLoadTable[kLevelBeforeLoadOptionCount + 1] = {
    {"mipmapmode", LevelOption_Int<uint8_t, &L::mipmapMode>},
    {"fix_strobing_anims", LevelOption_Flag<kLevelBitFixStrobingAnims>},
    {"max_ter_groups", LevelOption_Int<int16_t, &L::maxTerrainGroups>},
    {"max_ter_platforms", LevelOption_Int<int16_t, &L::maxTerrainPlatforms>},
    {"AIMessage", LevelOption_Message},
    {"Message", LevelOption_Message},
    {nullptr, nullptr},
};

// ---- "levelafterload" ---------------------------------------------------------------

// Background colour bytes: top red, bottom red, top green, bottom green, top
// blue, bottom blue. half 0 writes both halves of the colour.
template <int32_t colour, int32_t half>
void LevelOption_Background(QoFPar* reader) {
    // The cast keeps the low eight bits and does not clamp: 300 becomes 44 and -1 becomes 255.
    const auto value = static_cast<uint8_t>(QoFParGetInt(reader));
    LevelData* level = Levels_Configuring;
    if (!level)
        return;
    // colour picks the pair and half the side: "backg_bottom 40" runs with colour 1 and half 2,
    // fails this test, passes the next and writes 40 to entry 3 only.
    if (half != 2)
        level->backgroundColours[colour * 2] = value;
    if (half != 1)
        level->backgroundColours[colour * 2 + 1] = value;
}

// One byte of a byte-array field.
template <auto member, int32_t index>
void LevelOption_ByteAt(QoFPar* reader) {
    // sizeof counts bytes, so this bound equals the element count only while the member is an
    // array of one-byte elements.
    static_assert(index >= 0 && index < int32_t(sizeof(std::declval<L&>().*member)));
    const auto value = static_cast<uint8_t>(QoFParGetInt(reader));
    if (LevelData* level = Levels_Configuring)
        (level->*member)[index] = value;
}

// Look-rotation multipliers: index 2 writes both.
template <int32_t index>
void LevelOption_LookRotation(QoFPar* reader) {
    const float value = QoFParGetFloat(reader);
    LevelData* level = Levels_Configuring;
    if (!level)
        return;
    if (index != 1)
        level->lookRotation[0] = value;
    if (index != 0)
        level->lookRotation[1] = value;
}

void LevelOption_UseVfx(QoFPar*) {
    if (LevelData* level = Levels_Configuring)
        level->useVfx = 1;
}

// Records the choice twice: as a bit of the level and, where there are socks, as a bit in their
// header. Without a level the header is left alone as well; with a level but no socks the level
// bit still stands.
void LevelOption_SockOffset(QoFPar*) {
    if (LevelOption_setFlag(kLevelBitSockPullBackOffset, true))
        if (CamSockSetHeader* socks = LevelOption_socks())
            socks->flags |= kCamSockPullBackUsesOffset;
}

// Writes to the sock header and not the level record, so the value is dropped when the world has
// no socks at the time of the read.
template <float CamSockSetHeader::*member>
void LevelOption_SockFloat(QoFPar* reader) {
    const float value = QoFParGetFloat(reader);
    if (CamSockSetHeader* socks = LevelOption_socks())
        socks->*member = value;
}

// "on" shows the icons (clears the hidden bit), "off" hides them.
void LevelOption_HiddenIcons(QoFPar* reader) {
    QoFParGetWord(reader);
    if (QoStrICmp(reader->word, "on") == 0)
        LevelOption_setFlag(kLevelBitIconsHidden, false);
    else if (QoStrICmp(reader->word, "off") == 0)
        LevelOption_setFlag(kLevelBitIconsHidden, true);
}

// "on" hides the icons under water (sets the bit), "off" clears it.
void LevelOption_UnderwaterHiddenIcons(QoFPar* reader) {
    QoFParGetWord(reader);
    if (QoStrICmp(reader->word, "on") == 0)
        LevelOption_setFlag(kLevelBitUnderwaterIconsHidden, true);
    else if (QoStrICmp(reader->word, "off") == 0)
        LevelOption_setFlag(kLevelBitUnderwaterIconsHidden, false);
}

void LevelOption_CacheVehicle(QoFPar* reader) {
    QoFParGetWord(reader);
    VehicleSetups_CacheByName(reader->word);
}

// This keyword has no neutral word: whatever does not compare equal to "TRUE" switches the effects
// off, "on" and "1" included.
void LevelOption_NightVehicleEffects(QoFPar* reader) {
    QoFParGetWord(reader);
    VehicleManager_SetNightEffects(Game_VehicleManager, QoStrICmp(reader->word, "TRUE") == 0);
}

template <float L::*member>
void LevelOption_FloatNotNegative(QoFPar* reader) {
    const float value = QoFParGetFloat(reader);
    // Negating >= instead of testing < is what sends a not-a-number to the zero branch; -3 gives 0
    // and 2.5 stays 2.5.
    if (LevelData* level = Levels_Configuring)
        level->*member = !(value >= 0.0f) ? 0.0f : value;  // not a number: 0
}

// Looks the track up once per music kind and writes the slot of each array.
void LevelOption_musicSlot(LevelData* level, int32_t slot, const char* track) {
    // The same name is looked up under each kind, so the arrays stay parallel: one slot number
    // stands for one track in all of them.
    for (int32_t kind = 0; kind < kLevelMusicKinds; ++kind)
        level->musicIds[kind][slot] = Music_FindTrack(kMusicKinds[kind], track);
}

// "music" owns slot 0 and overwrites it, so the last such line wins; "music_other" never touches
// that slot.
void LevelOption_Music(QoFPar* reader) {
    QoFParGetWord(reader);
    if (LevelData* level = Levels_Configuring)
        LevelOption_musicSlot(level, 0, reader->word);
}

// The lowest slot from 1 up whose three ids are all -1; a line finding none
// is ignored.
void LevelOption_MusicOther(QoFPar* reader) {
    QoFParGetWord(reader);
    LevelData* level = Levels_Configuring;
    if (!level)
        return;
    // Only -1 counts as free, so the slots must hold it before the section is read. One id other
    // than -1 makes a slot taken, while a track whose three lookups all give -1 leaves its slot
    // free for the next line.
    for (int32_t slot = 1; slot < kLevelMusicIds; ++slot) {
        bool free = true;
        for (int32_t kind = 0; kind < kLevelMusicKinds; ++kind)
            free = free && level->musicIds[kind][slot] == -1;
        if (free) {
            LevelOption_musicSlot(level, slot, reader->word);
            return;
        }
    }
}

void LevelOption_AmbientSound(QoFPar* reader) {
    QoFParGetWord(reader);
    // Without a sound interface the sample is -1, and that is written too, replacing an earlier
    // value.
    const int32_t sample = g_soundInterface ? g_soundInterface->FindSample(reader->word) : -1;
    if (LevelData* level = Levels_Configuring)
        level->ambientSound = static_cast<int16_t>(sample);
}

// Pairs until the line ends: "xspeed" and "zspeed" with a float; other
// words are passed by.
void LevelOption_Conveyor(QoFPar* reader) {
    LevelData* level = Levels_Configuring;
    // "conveyor xspeed 1.5 zspeed -2" stores 1.5 in entry 0 and -2 in entry 1; the pairs may come
    // in either order, and a repeated word overwrites.
    while (QoFParGetWord(reader)) {
        int32_t axis = -1;
        if (QoStrICmp(reader->word, "xspeed") == 0)
            axis = 0;
        else if (QoStrICmp(reader->word, "zspeed") == 0)
            axis = 1;
        // Only the word itself is skipped, so a number after an unknown word comes round as the
        // next word, matches neither name and is skipped in turn.
        if (axis < 0)
            continue;
        const float value = QoFParGetFloat(reader);
        if (level)
            level->conveyor[axis] = value;
    }
}

// The builder's names go only into an empty field and only when shorter than
// the field.
template <char (L::*member)[kLevelNameSize]>
void LevelOption_BuilderName(QoFPar* reader) {
    QoFParGetWord(reader);
    LevelData* level = Levels_Configuring;
    // The first accepted name stays, since later lines find the field filled and return.
    if (!level || (level->*member)[0] != 0)
        return;
    // The scan is bounded by the field size, and a result equal to that size means the word is too
    // long; it is then dropped whole, not cut. The longest accepted word has kLevelNameSize - 1
    // characters, leaving one byte for the terminator.
    const size_t n = strnlen(reader->word, kLevelNameSize);
    if (n >= size_t(kLevelNameSize))
        return;
    std::memcpy(level->*member, reader->word, n);
    (level->*member)[n] = 0;
}

using S = CamSockSetHeader;

struct FarclipHackRange {
    static constexpr float low = 0.1f;
    static constexpr float high = 50.0f;
};
struct NearclipRange {
    static constexpr float low = 0.001f;
    static constexpr float high = 1.0f;
};

// Some keywords share a field, such as "farclip" with "farclip_pc" and "shadowtype" with
// "shadow_type"; when a section has both, the later line wins. The integer bounds must fit the
// field types: 20000 is below the int16_t limit of 32767, and -100 to 100 lies inside int8_t.
constexpr QoFParCommand kAfterLoadTable[kLevelAfterLoadOptionCount + 1] = {
    {"backr", LevelOption_Background<0, 0>},
    {"backg", LevelOption_Background<1, 0>},
    {"backb", LevelOption_Background<2, 0>},
    {"backr_top", LevelOption_Background<0, 1>},
    {"backg_top", LevelOption_Background<1, 1>},
    {"backb_top", LevelOption_Background<2, 1>},
    {"backr_bottom", LevelOption_Background<0, 2>},
    {"backg_bottom", LevelOption_Background<1, 2>},
    {"backb_bottom", LevelOption_Background<2, 2>},
    {"farclip_hack", LevelOption_FloatClamped<&L::farclipHack, FarclipHackRange>},
    {"farclip", LevelOption_IntClamped<int16_t, &L::farclip, 10, 20000>},
    {"farclip_pc", LevelOption_IntClamped<int16_t, &L::farclip, 10, 20000>},
    {"nearclip", LevelOption_FloatClamped<&L::nearclip, NearclipRange>},
    {"nearclip_pc", LevelOption_FloatClamped<&L::nearclip, NearclipRange>},
    {"use_vfx", LevelOption_UseVfx},
    {"hover_height", LevelOption_Float<&L::hoverHeight>},
    {"blobshadow_alpha", LevelOption_Int<uint8_t, &L::blobShadowAlpha>},
    {"blobshadow_fadenear", LevelOption_ByteAt<&L::blobShadowFade, 0>},
    {"blobshadow_fadefar", LevelOption_ByteAt<&L::blobShadowFade, 1>},
    {"reflect_range", LevelOption_Int<uint8_t, &L::reflectionRange>},
    {"reflect_y", LevelOption_Float<&L::reflectionHeight>},
    {"metal", LevelOption_Flag<kLevelBitMetal>},
    {"in_space", LevelOption_Flag<kLevelBitInSpace>},
    {"override_nopickupgravity", LevelOption_Flag<kLevelBitNoPickupGravity>},
    {"sock_pullback_useoffset", LevelOption_SockOffset},
    {"sock_pullback_clampdist", LevelOption_SockFloat<&S::pullBackClampDistance>},
    {"sock_SplitUpperYRatioOverride", LevelOption_SockFloat<&S::splitUpperYRatio>},
    {"sock_SplitLowerYRatioOverride", LevelOption_SockFloat<&S::splitLowerYRatio>},
    {"sock_SplitVehicleExtraPullback", LevelOption_SockFloat<&S::splitVehicleExtraPullBack>},
    {"hidden_icons", LevelOption_HiddenIcons},
    {"underwater_hidden_icons", LevelOption_UnderwaterHiddenIcons},
    {"pickups_to_panel", LevelOption_Flag<kLevelBitPickupsToPanel>},
    {"forget_takeovers", LevelOption_Flag<kLevelBitForgetTakeovers>},
    {"narrow_socks", LevelOption_Flag<kLevelBitNarrowSocks>},
    {"camera_rain", LevelOption_Flag<kLevelBitCameraRain>},
    {"terrain_rain", LevelOption_Flag<kLevelBitTerrainRain>},
    {"double_score", LevelOption_Flag<kLevelBitDoubleScore>},
    {"flat_terrain", LevelOption_Flag<kLevelBitFlatTerrain>},
    {"side_view", LevelOption_Flag<kLevelBitSideView>},
    {"cam_tilt", LevelOption_Float<&L::cameraTilt>},
    {"raycaststep", LevelOption_Int<uint8_t, &L::rayCastStep>},
    {"plat_scan_dist", LevelOption_Int<uint8_t, &L::platformScan>},
    {"terlow", LevelOption_IntClamped<int8_t, &L::terrainLowLimit, -100, 100>},
    {"CacheVehicleSetup", LevelOption_CacheVehicle},
    {"UseNightLevelVehiclePFX", LevelOption_NightVehicleEffects},
    {"waterripple_startcol_r", LevelOption_ByteAt<&L::rippleStartColour, 0>},
    {"waterripple_startcol_g", LevelOption_ByteAt<&L::rippleStartColour, 1>},
    {"waterripple_startcol_b", LevelOption_ByteAt<&L::rippleStartColour, 2>},
    {"waterripple_startcol_a", LevelOption_ByteAt<&L::rippleStartColour, 3>},
    {"waterripple_endcol_r", LevelOption_ByteAt<&L::rippleEndColour, 0>},
    {"waterripple_endcol_g", LevelOption_ByteAt<&L::rippleEndColour, 1>},
    {"waterripple_endcol_b", LevelOption_ByteAt<&L::rippleEndColour, 2>},
    {"waterripple_endcol_a", LevelOption_ByteAt<&L::rippleEndColour, 3>},
    {"waterripple_life", LevelOption_Float<&L::rippleLife>},
    {"cam_pullback_dist", LevelOption_FloatNotNegative<&L::cameraPullBack>},
    {"cam_lateral_dist", LevelOption_FloatNotNegative<&L::cameraLateral>},
    {"cam_look_rot_mul", LevelOption_LookRotation<2>},
    {"cam_look_rot_mul_x", LevelOption_LookRotation<0>},
    {"cam_look_rot_mul_y", LevelOption_LookRotation<1>},
    {"campos_seek", LevelOption_ByteAt<&L::cameraSeek, 0>},
    {"camang_seek", LevelOption_ByteAt<&L::cameraSeek, 1>},
    {"shadowtype", LevelOption_Int<int32_t, &L::shadowType>},
    {"shadow_type", LevelOption_Int<int32_t, &L::shadowType>},
    {"music", LevelOption_Music},
    {"music_other", LevelOption_MusicOther},
    {"sfx_ambient", LevelOption_AmbientSound},
    {"conveyor", LevelOption_Conveyor},
    {"char_clip_dist", LevelOption_Float<&L::charClipDistance>},
    {"special_draw_distance", LevelOption_Int<uint8_t, &L::specialDrawDistance>},
    {"lightup_radius", LevelOption_Float<&L::lightUpRadius>},
    {"lightup_inner", LevelOption_Float<&L::lightUpInner>},
    {"split_camdist_effectratio", LevelOption_Float<&L::splitCameraRatio>},
    {"is_gate_race", LevelOption_Flag<kLevelBitGateRace>},
    {"builder_doorexitname", LevelOption_BuilderName<&L::hubDoorName>},
    {"builder_setaimessage", LevelOption_BuilderName<&L::hubLevelName>},
    {nullptr, nullptr},
};

// Opens the section, sets the two targets, interprets every line with the
// section's table and then the game's, and closes the reader. False when the
// text has no such section (nothing set then).
bool LevelOptions_read(const char* section, const QoFParCommand* table, WorldInfo* world,
                       LevelData* level, const char* levelText, const QoFParCommand* gameTable) {
    // A true result therefore guarantees a level that is not null, which
    // Level_ReadAfterLoadOptions relies on when it uses level afterwards.
    if (!level || !levelText)
        return false;
    // The world's own text length is used when positive, but capped at kLevelTextSectionLength;
    // with no world or a length of 0 the constant is passed alone.
    const int32_t length = world && world->levelTextLength > 0
                               ? std::min(world->levelTextLength, kLevelTextSectionLength)
                               : kLevelTextSectionLength;
    QoFPar* reader = LevelText_OpenSection(section, levelText, length);
    if (!reader)
        return false;
    // Set before the first line is interpreted, since the handlers look for their targets here,
    // and after the section is opened, so a missing section leaves the earlier targets in place.
    LevelOptions_World = world;
    Levels_Configuring = level;
    // After a negative result no line is interpreted and nothing is popped, but the reader is
    // still closed below.
    if (QoFParPushCommands2(reader, table, gameTable) >= 0) {
        while (QoFParGetLine(reader))
            if (QoFParGetWord(reader))
                QoFParInterpretWord(reader);
        QoFParPopCommands(reader);
    }
    QoFParClose(reader);
    return true;
}

}  // namespace

const QoFParCommand* Level_BeforeLoadOptionTable() { return kBeforeLoadTable; }
const QoFParCommand* Level_AfterLoadOptionTable() { return kAfterLoadTable; }

void Level_ReadBeforeLoadOptions(WorldInfo* world, LevelData* level, char* levelText,
                                 const QoFParCommand* gameTable) {
    LevelOptions_read("levelbeforeload", kBeforeLoadTable, world, level, levelText, gameTable);
}

void Level_ReadAfterLoadOptions(WorldInfo* world, LevelData* level, char* levelText,
                                const QoFParCommand* gameTable) {
    if (!LevelOptions_read("levelafterload", kAfterLoadTable, world, level, levelText, gameTable))
        return;
    // Done after the whole section, so the order of the two fade keywords does not matter. With
    // near 40 and far 25, near becomes 25; far is the value that is kept.
    if (level->blobShadowFade[1] < level->blobShadowFade[0])
        level->blobShadowFade[0] = level->blobShadowFade[1];
    LevelData_SetFlag(level, kLevelBitOptionsRead, true);
}

// Only the pointers are stored, so the table must outlive its use.
void Levels_SetBeforeLoadTable(const QoFParCommand* table, void* second) {
    Levels_BeforeLoadTable = table;
    Levels_BeforeLoadSecond = second;
}

int32_t LevelOptions_SetFlag(uint32_t low, uint32_t high) {
    LevelData* level = Levels_Configuring;
    if (!level)
        return 0;
    // high is widened before the shift, because shifting a 32-bit value by 32 is undefined. Low 0
    // with high 1 gives bit 32.
    const uint64_t mask = low | uint64_t{high} << 32;
    LevelData_SetFlags(level, LevelData_Flags(level) | mask);
    // All requested bits must be present for a non-zero answer; an empty mask gives 1 whenever
    // there is a level.
    return (LevelData_Flags(level) & mask) == mask;
}

void LevelOptionsResetForTests() {
    LevelOptions_World = nullptr;
    Levels_Configuring = nullptr;
    Levels_BeforeLoadTable = nullptr;
    Levels_BeforeLoadSecond = nullptr;
}
