#include "game/gizmokinds/GizObstacle.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qolangtext.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/ai/AIGameHooks.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/RollHide.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/gameplay/Bolts.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemtx.h"
#include "game/progress/Darts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kGizObstacleSectionVersion = 34;
constexpr int32_t kGizObstacleOldestVersion = 22;
constexpr int32_t kGizObstacleProgressArrays = 12;
constexpr int32_t kGizObstacleExtraBytes = 8;
constexpr float kGizObstacleBlinkTime = 2.5f;
constexpr int32_t kGizObstacleWeightHint = 45;
constexpr float kGizObstacleHitRumble = 0.1f;

bool GizObstacle_readString(char* buffer, int32_t capacity) {
    std::memset(buffer, 0, size_t(capacity));
    if (GizLoad_BytesLeft() < 1)
        return false;
    return GizRead_String(buffer, capacity) >= 0 && GizLoad_BytesLeft() >= 0;
}

int16_t GizObstacle_sample(const char* name) {
    if (!name[0] || !g_soundInterface)
        return -1;
    const int32_t s = g_soundInterface->FindSample(name);
    return int16_t(s >= 0 && s < 0x8000 ? s : -1);
}

const char* GizObstacle_sampleName(int16_t sample) {
    return sample >= 0 && g_soundInterface ? g_soundInterface->GetSampleName(sample) : nullptr;
}

void GizObstacle_readObject(GameAnimObj* member, void* context) {
    const int32_t version = *static_cast<const int32_t*>(context);
    int16_t v = 0;
    if (version >= 8)
        v = BinFileReadShort();
    else if (member && (member->flags & 0x2))
        v = 1;
    if (member && member->extra)
        std::memcpy(member->extra, &v, sizeof v);
}

void GizObstacle_writeObject(GameAnimObj* member, void*) {
    int16_t v = 0;
    if (member && member->extra)
        std::memcpy(&v, member->extra, sizeof v);
    GizWrite_Short(v);
}

int16_t GizObstacle_objectFlags(const GameAnimObj* member) {
    int16_t v = 0;
    if (member && member->extra)
        std::memcpy(&v, member->extra, sizeof v);
    return v;
}

// Each object's physics body id sits after its flag word in its extra
// block (-1 none).
constexpr size_t kGizObstacleBodyOffset = 4;

int32_t GizObstacle_objectBody(const GameAnimObj* member) {
    int32_t id = -1;
    if (member && member->extra)
        std::memcpy(&id, static_cast<const uint8_t*>(member->extra) + kGizObstacleBodyOffset,
                    sizeof id);
    return id;
}

void GizObstacle_setObjectBody(GameAnimObj* member, int32_t id) {
    if (member && member->extra)
        std::memcpy(static_cast<uint8_t*>(member->extra) + kGizObstacleBodyOffset, &id, sizeof id);
}

bool GizObstacle_coinLevel(const WorldInfo* w) { return w && w->level && (w->level->flags & 1); }

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoObstacle::~GizmoObstacle() {
    Obstacles_ForgetGizmo(this);
    GameAnimSet_Delete(animSet);
    animSet = nullptr;
}

GizmoObstacle* GizmoObstacle_From(GizmoBase* gizmo) { return dynamic_cast<GizmoObstacle*>(gizmo); }
const GizmoObstacle* GizmoObstacle_From(const GizmoBase* gizmo) {
    return dynamic_cast<const GizmoObstacle*>(gizmo);
}

bool GizmoObstacle::AtStart() const {
    return !animSet || animSet->progressState == kGameAnimAtStart;
}
bool GizmoObstacle::AtEnd() const { return animSet && animSet->progressState == kGameAnimAtEnd; }
bool GizmoObstacle::AtRest() const { return !animSet || !GameAnimSet_IsPlaying(animSet); }

void GizmoObstacle::SetDefaults(WorldInfo* world) {
    forwardSpeed = backwardSpeed = speed = 1.0f;
    playerFilter = 255;
    moveStrength = 0.0f;
    blowUpRef = nullptr;
    blowUpName[0] = 0;
    storedFloat = 1.0f;
    coinSpread = GizObstacle_coinLevel(world) ? 12.0f : 1.75f;
    moveSound = stopSound = -1;
}

void GizmoObstacle::UpdateBounds() {
    QoVec c;
    float r = 0.0f, flat = 0.0f;
    if (animSet && animSet->head && GameAnimSet_GetBounds(animSet, &c, &r, &flat, 0, 1, 1, 0)) {
        centre = c;
        boundRadius = (state & kObstHasBodies) ? r : r * 0.5f;
    } else {
        centre = position;
    }
}

bool GizmoObstacle::OwnsBody(const Entity* body) const {
    for (const GameAnimObj* m = body && animSet ? animSet->head : nullptr; m; m = m->next)
        if (m->special && m->special->GetBody() == body)
            return true;
    return false;
}

int GizmoObstacle::GetOutputCount() { return 8; }

int GizmoObstacle::GetOutput(int index, int force) {
    if (obstacleFlags & kObstSwitchedOff)
        return 1;
    if (index < 0 || index > 7 || (!(Shown() && Active()) && !force))
        return 0;
    if (animSet)
        GameAnimSet_UpdateProgress(animSet);
    switch (index) {
        case 0:
            return kind == 13 ? (param[1] >= param[0] && param[0] ? 1 : 0) : (AtEnd() ? 1 : 0);
        case 1:
            return AtStart() ? 0 : 1;
        case 2:
            return (state & kObstPresent) ? 1 : 0;
        case 3:
            return AtStart() ? 1 : 0;
        case 4:
            return animSet && animSet->progressState == kGameAnimToEnd ? 1 : 0;
        case 5:
            if (state & kObstDestroyed)
                return 1;
            [[fallthrough]];
        case 6:
            if (animSet && animSet->head && animSet->head->special &&
                animSet->head->special->GetAnimLength() > 0.0f) {
                const float t = GameAnimSet_GetTime(animSet);
                if (t >= float(activeFrameStart) && t <= float(activeFrameEnd))
                    return 1;
            }
            [[fallthrough]];
        default:
            return (state & kObstWhipped) ? 1 : 0;
    }
}

int GizmoObstacle::GetDoneOutput() { return kind == 11 || kind == 12 ? 5 : 0; }

const char* GizmoObstacle::GetOutputName(int index) {
    static const char* const kNames[8] = {
        "AtEnd",          "NotAtStart", "Proximity",          "AtStart",
        "PlayingForward", "Destroyed",  "WithinActiveFrames", "Been Whipped"};
    return index >= 0 && index < 8 ? kNames[index] : nullptr;
}

int GizmoObstacle::SetActive(int on) {
    const bool was = Active();
    if (on && !was) {
        if (state & kObstBuilderToggle)
            GameAnimSet_SnapToEnd(animSet);
        else
            GameAnimSet_SnapToStart(animSet);
        UpdateBounds();
    } else if (!on && was) {
        HoldAnim(1);
        PauseAnim();
        if (state & kObstBuilderToggle)
            GameAnimSet_SnapToEnd(animSet);
    }
    state &= ~kObstPresent;
    const int changed = (was != (on != 0)) ? 2 : 0;
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    if (on) {
        runFlags = uint8_t(runFlags & ~(kObstRunFinished | kObstRunWhipHeld));
        state &= ~(kObstScriptStarted | kObstPresent | kObstWhipped);
        GameAnimSet_UpdateProgress(animSet);
        GameAnimSet_SetPhysics(animSet, 0);
    } else {
        GameAnimSet_RestorePhysics(animSet);
    }
    return changed;
}

int GizmoObstacle::SetFinished(int finished, int testFlags) {
    if (((runFlags & kObstRunFinished) &&
         (AtEnd() || (animSet && animSet->progressState == kGameAnimToEnd))) ||
        (runFlags & kObstRunForced)) {
        flags |= kGizmoActive;
        runFlags = uint8_t(runFlags & ~kObstRunFinished);
    }
    const bool isFinished = (runFlags & kObstRunFinished) != 0;
    if (testFlags & 1)
        return (isFinished == (finished != 0)) || ((runFlags & kObstRunForced) && finished) ? 0 : 1;
    if (finished) {
        HoldAnim(1);
        if (state & kObstBuilderToggle)
            PlayForward();
        else
            PlayBackward();
        flags = uint16_t(flags & ~kGizmoActive);
        runFlags |= kObstRunFinished;
    } else {
        runFlags = uint8_t(runFlags & ~kObstRunFinished);
        flags |= kGizmoActive;
    }
    return 1;
}

void GizmoObstacle::SetVisible(int on) {
    GameAnimSet_SetVisible(animSet, on);
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

void GizmoObstacle::SetLayer(int layerValue, int keepHigher) {
    GameAnimSet_SetMinAnimLevel(animSet, layerValue, keepHigher);
}

void GizmoObstacle::SetAnimUpdating(int on) {
    if (animSet) {
        if (on)
            GameAnimSet_Activate(animSet);
        else
            GameAnimSet_Deactivate(animSet);
    }
}

void GizmoObstacle::SetHiddenByCutscene(int on) {
    GameAnimSet_SetObjectParam(animSet, on ? 1u : 0u);
    SetCutsceneHiddenFlag(on != 0);
}

void GizmoObstacle::SetMatrix(const QoMtx* matrix) {
    if (matrix && animSet)
        GameAnimSet_PlaceAt(animSet, matrix);
}

void GizmoObstacle::MoveTo(const QoVec* point) {
    if (!point)
        return;
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = point->x;
    m.m[3][1] = point->y;
    m.m[3][2] = point->z;
    SetMatrix(&m);
}

int GizmoObstacle::IsHeightAdjustable() { return 1; }

int GizmoObstacle::GetFocusPosition(QoVec* out) {
    if (!out)
        return 1;
    QoVec c;
    *out = animSet && GameAnimSet_GetCentre(animSet, &c, 0, 1, 1, 0) ? c : position;
    return 1;
}

void GizmoObstacle::SetMode(uint8_t m) {
    obstMode = m;
    state &= ~kObstBuilderToggle;
}

// ---- The builder parameter ----

int GizmoObstacle::GetParamCount() {
    return (kind == 8 && subKind != 3 && subKind != 4) || kind == 12 || kind == 13 ? 1 : 0;
}

int GizmoObstacle::GetDefaultParam() { return 0; }

float GizmoObstacle::GetParamValue(int index) {
    if (index != 0)
        return 0.0f;
    return kind == 8 ? float(coinValue) : kind == 12 ? paramSeconds : kind == 13 ? param[0] : 0.0f;
}

void GizmoObstacle::SetParamValue(int index, float value) {
    if (index != 0 || !(value >= 0.0f))
        return;
    if (kind == 8)
        coinValue = value > 4.0e9f ? 4000000000u : uint32_t(value);
    else if (kind == 12)
        paramSeconds = std::fmin(value, 60.0f);
    else if (kind == 13)
        param[0] = uint8_t(std::fmin(value, 10.0f));
}

int GizmoObstacle::StepParam(int index, int, int up, int down, int, int) {
    if (index != 0)
        return 0;
    if (kind == 8) {
        // 100 below 10000, 1000 below 100000, 10000 from there on.
        uint32_t step = 100;
        while (coinValue >= step * 100u && step < 10000u)
            step *= 10;
        if (up && coinValue < 1000000) {
            coinValue += step;
            return 1;
        }
        // Down only while above 1, and never below 1: a value smaller than
        // its step stops there instead of wrapping round.
        if (down && coinValue > 1) {
            coinValue = coinValue > step ? coinValue - step : 1;
            return 1;
        }
        return 0;
    }
    if (kind == 12) {
        const float was = paramSeconds;
        paramSeconds = std::fmax(0.0f, std::fmin(60.0f, paramSeconds + (up     ? 1.0f
                                                                        : down ? -1.0f
                                                                               : 0.0f)));
        return paramSeconds != was ? 1 : 0;
    }
    if (kind == 13) {
        const int32_t was = param[0];
        int32_t v = was + (up ? 1 : down ? -1 : 0);
        v = v < 1 ? 1 : v > 10 ? 10 : v;
        param[0] = uint8_t(v);
        return v != was ? 1 : 0;
    }
    return 0;
}

// ---- Animation control ----

void GizmoObstacle::PlayForward() {
    if (!animSet)
        return;
    if (!(obstMode == 2 && (runFlags & kObstRunHeld)))
        HoldAnim(0);
    const float s = speed < 0.0f ? speed * backwardSpeed : speed * forwardSpeed;
    GameAnimSet_Play(animSet, s, 0);
    GameAnimSet_Activate(animSet);
    if (s > 0.0f)
        returnTimer = returnDelay;
}

void GizmoObstacle::PlayBackward() {
    if (!animSet)
        return;
    const float s = speed < 0.0f ? speed * forwardSpeed : -speed * backwardSpeed;
    GameAnimSet_Play(animSet, s, 0);
    GameAnimSet_Activate(animSet);
}

void GizmoObstacle::PauseAnim() { GameAnimSet_Stop(animSet); }

void GizmoObstacle::ResetAnim() {
    GameAnimSet_SnapToStart(animSet);
    GameAnimSet_UpdateProgress(animSet);
}

void GizmoObstacle::SnapToEnd() {
    GameAnimSet_SnapToEnd(animSet);
    GameAnimSet_UpdateProgress(animSet);
}

void GizmoObstacle::HoldAnim(int32_t on) {
    runFlags = uint8_t(on ? runFlags | kObstRunHeld : runFlags & ~kObstRunHeld);
}

void GizmoObstacle::ScriptPlay(float playSpeed) {
    state |= kObstScriptStarted;
    speed = playSpeed;
}

void GizmoObstacle::ScriptSetSpeed(GameObject* character, float playSpeed) {
    if (AtEnd() && !obstMode && !(obstacleFlags & kObstSpeedAtEnd))
        return;
    state |= kObstScriptSpeed;
    speed = playSpeed;
    lastTrigger = character;
    if (latchTime > 1.0f && animSet && GameAnimSet_GetTime(animSet) >= latchTime)
        runFlags |= kObstRunLatched;
}

bool GizmoObstacle::IsInTriggerBox(const QoVec* p) const {
    if (kind != 5 && kind != 6 && kind != 13)
        return true;
    const float dx = p->x - triggerCentre.x, dy = p->y - triggerCentre.y,
                dz = p->z - triggerCentre.z;
    const float a = -float(boxYaw) * (6.2831853f / 65536.0f);
    const float x = dx * std::cos(a) + dz * std::sin(a);
    const float z = -dx * std::sin(a) + dz * std::cos(a);
    return std::fabs(x) <= boxHalfExtents.x && dy >= 0.0f && dy <= boxHalfExtents.y &&
           std::fabs(z) <= boxHalfExtents.z;
}

int32_t GizmoObstacle::CharacterCounts(const GameObject* c) const {
    if (!c)
        return 0;
    const bool player = (c->charFlags & kCharFlagPlayerControlled) != 0;
    if (playerFilter != 255) {
        if (c->playerIndex != playerFilter)
            return 0;
        if (!(state & kObstSeeSawBody))
            return 1;
    } else if (!player) {
        return 0;
    }
    // Standing on one of the set's bodies (the body the character's ground
    // probe stands it on): 1, or -1 on a reverse body. A set with bodies
    // that the character does not stand on leaves it out.
    if (!(state & kObstHasBodies))
        return 1;
    for (const GameAnimObj* m = animSet ? animSet->head : nullptr; m; m = m->next) {
        const int32_t body = GizObstacle_objectBody(m);
        if (body != -1 && body == c->standBody)
            return (GizObstacle_objectFlags(m) & 1) ? -1 : 1;
    }
    return 0;
}

int32_t GizmoObstacle::OnHit(WorldInfo*, const QoVec*, int32_t characterSlot) {
    if (!Shown() || !Active() || (state & kObstDestroyed))
        return 0;
    GameObject* player = characterSlot >= 0 ? Players_GetCharacter(characterSlot) : nullptr;
    if (obstacleFlags & kObstWhippable) {
        runFlags |= kObstRunWhipHeld;
        state |= kObstWhipped | kObstPresent;
        if (player) {
            lastTrigger = player;
            Rumble_PadWeak(Char_RumblePad(player), kGizObstacleHitRumble);
        }
        return 1;
    }
    if (obstacleFlags & kObstBreakable) {
        SnapToEnd();
        UpdateBounds();
        GameAnimSet_SetVisible(animSet, 0);
        state |= kObstDestroyed;
        if (player)
            Rumble_PadWeak(Char_RumblePad(player), kGizObstacleHitRumble);
        return 1;
    }
    return 0;
}

void GizmoObstacle::Init(WorldInfo* world) {
    speed = 1.0f;
    flags |= kGizmoVisible | kGizmoActive;
    runFlags = uint8_t(runFlags & (kObstRunFinished | kObstRunCoinsPaid | 0x80));
    fadeTimer = 0.0f;
    state &= ~(0x1u | 0x2u | 0x4u | 0x8u | kObstPresent | kObstHasBodies | kObstFlaggedBody |
               kObstSeeSawBody | kObstWhipped);
    param[1] = 0;
    captured = nullptr;
    for (GameAnimObj* m = animSet ? animSet->head : nullptr; m; m = m->next) {
        const int16_t f = GizObstacle_objectFlags(m);
        const int32_t body = m->special ? CharMotion_BodyId(m->special->GetBody()) : -1;
        GizObstacle_setObjectBody(m, body);
        if (body != -1) {
            state |= kObstHasBodies;
            if (f & 1)
                state |= kObstSeeSawBody;
        }
        if (f & 2)
            state |= kObstFlaggedBody;
    }
    zone = -1;
    QoVec c;
    if ((obstacleFlags & kObstCentreFromSet) && animSet &&
        GameAnimSet_GetCentre(animSet, &c, 0, 1, 1, 0))
        triggerCentre = c;
    GameAnimSet_UpdateProgress(animSet);
    UpdateBounds();
    (void)world;
}

// ---- The section ----

int GizmoObstacle::LoadData(WorldInfo* world, int version) {
    // Reads past the end of the section fail the record.
    const int64_t pastEnd = BinFileBytesPastEnd();
    if (version < kGizObstacleOldestVersion)
        return 0;
    char text[128];
    if (version < 23) {
        // The old name field may lack its terminator: 16 bytes, cut at 15.
        char old[16] = {};
        if (GizLoad_BytesLeft() < 16)
            return 0;
        BinFileRead(old, 16);
        old[15] = 0;
        QoStrNCpy(name, old, kGizmoNameSize);
        BinFileReadVec(&position);
    }
    BinFileReadVec(&triggerCentre);
    returnDelay = BinFileReadFloat();
    triggerRadius = BinFileReadFloat();
    BinFileReadVec(&boxHalfExtents);
    boxYaw = uint16_t(BinFileReadShort());
    obstacleFlags = BinFileReadUInt();
    hookValue = BinFileReadUInt();
    obstMode = BinFileReadByte();
    kind = BinFileReadByte();
    weightCapacity = BinFileReadFloat();
    latchTime = BinFileReadFloat();
    shakeStrength = BinFileReadFloat();
    storedFloat = BinFileReadFloat();
    moveStrength = version >= 28 ? BinFileReadFloat() : 0.0f;
    playerFilter = BinFileReadByte();
    if (!animSet)
        animSet = GameAnimSet_Create(world, kGizObstacleExtraBytes);
    int32_t v = version;
    if (GameAnimSet_Load(animSet, world, GizObstacle_readObject, &v, nullptr, nullptr) < 0)
        return 0;
    forwardSpeed = BinFileReadFloat();
    backwardSpeed = BinFileReadFloat();
    outlineParam = BinFileReadFloat();
    // A dropped sound name: a length byte and that many bytes, bounded by
    // the section.
    const int32_t dropped = BinFileReadByte();
    if (GizLoad_BytesLeft() < dropped)
        return 0;
    for (int32_t i = 0; i < dropped; ++i)
        BinFileReadByte();
    coinValue = version >= 34 ? BinFileReadUInt() : BinFileReadUShort();
    coinPitch = uint16_t(BinFileReadShort());
    coinYaw = uint16_t(BinFileReadShort());
    BinFileReadVec(&coinOffset);
    coinSpread = BinFileReadFloat();
    if (!GizObstacle_readString(text, sizeof text))
        return 0;
    moveSound = GizObstacle_sample(text);
    if (!GizObstacle_readString(text, sizeof text))
        return 0;
    stopSound = GizObstacle_sample(text);
    if (!GizObstacle_readString(onlyCharacterName, kObstacleNameSize))
        return 0;
    if (onlyCharacterName[0])
        state |= kObstCharNamePending;
    if (version >= 34) {
        activeFrameStart = BinFileReadUShort();
        activeFrameEnd = BinFileReadUShort();
    } else {
        activeFrameStart = uint16_t(BinFileReadInt());
        activeFrameEnd = uint16_t(BinFileReadInt());
    }
    if (version >= 24) {
        if (!GizObstacle_readString(triggerSpecialName, kObstacleNameSize))
            return 0;
        if (triggerSpecialName[0])
            state |= kObstSpecialNamePending;
    }
    if (version >= 25)
        maxPayouts = BinFileReadByte();
    if (version >= 27)
        subKind = BinFileReadByte();
    if (version >= 29)
        markerKind = BinFileReadByte();
    if (version >= 26) {
        if (!GizObstacle_readString(blowUpName, kObstacleNameSize))
            return 0;
        if (blowUpName[0] && !blowUpRef)
            state |= kObstBlowUpPending;
    }
    return BinFileBytesPastEnd() == pastEnd ? 1 : 0;
}

int GizmoObstacle::SaveData(GizSaveContext*) {
    if (kind == 5 || kind == 6 || kind == 13)
        triggerRadius =
            std::sqrt(boxHalfExtents.x * boxHalfExtents.x + boxHalfExtents.y * boxHalfExtents.y +
                      boxHalfExtents.z * boxHalfExtents.z);
    GizWrite_Vec3(&triggerCentre);
    GizWrite_Float(returnDelay);
    GizWrite_Float(triggerRadius);
    GizWrite_Vec3(&boxHalfExtents);
    GizWrite_Short(int16_t(boxYaw));
    GizWrite_UInt(obstacleFlags);
    GizWrite_UInt(hookValue);
    GizWrite_UChar(obstMode);
    GizWrite_UChar(kind);
    GizWrite_Float(weightCapacity);
    GizWrite_Float(latchTime);
    GizWrite_Float(shakeStrength);
    GizWrite_Float(storedFloat);
    GizWrite_Float(moveStrength);
    GizWrite_UChar(playerFilter);
    GameAnimSet_Save(animSet, GizObstacle_writeObject, this);
    GizWrite_Float(forwardSpeed);
    GizWrite_Float(backwardSpeed);
    GizWrite_Float(outlineParam);
    GizWrite_UChar(0);
    GizWrite_UInt(coinValue);
    GizWrite_Short(int16_t(coinPitch));
    GizWrite_Short(int16_t(coinYaw));
    GizWrite_Vec3(&coinOffset);
    GizWrite_Float(coinSpread);
    GizWrite_String(GizObstacle_sampleName(moveSound));
    GizWrite_String(GizObstacle_sampleName(stopSound));
    GizWrite_String(onlyCharacterName);
    GizWrite_Short(int16_t(activeFrameStart));
    GizWrite_Short(int16_t(activeFrameEnd));
    GizWrite_String(triggerSpecialName);
    GizWrite_UChar(maxPayouts);
    GizWrite_UChar(subKind);
    GizWrite_UChar(markerKind);
    GizWrite_String(blowUpRef ? blowUpRef->name : blowUpName);
    return 1;
}

void GizmoObstacle::LoadInstanceData(WorldInfo*, int version) {
    if (version >= 30) {
        const uint8_t k = BinFileReadByte();
        if (k == 8) {
            coinValue = version >= 34 ? BinFileReadUInt() : BinFileReadUShort();
        } else if (k == 10) {
            param[0] = BinFileReadByte();
            param[1] = BinFileReadByte();
            if (version >= 31)
                param[2] = BinFileReadByte();
            char text[64];
            GizObstacle_readString(text, sizeof text);
        } else if (k == 12 && version >= 32) {
            paramSeconds = BinFileReadFloat();
        } else if (k == 13 && version >= 33) {
            param[0] = BinFileReadByte();
        }
    } else if (version >= 27) {
        const int16_t v = BinFileReadShort();
        if (kind == 8)
            coinValue = uint16_t(v);
    }
}

void GizmoObstacle::SaveInstanceData(GizSaveContext*) {
    GizWrite_UChar(kind);
    if (kind == 8) {
        GizWrite_UInt(coinValue);
    } else if (kind == 10) {
        GizWrite_UChar(param[0]);
        GizWrite_UChar(param[1]);
        GizWrite_UChar(param[2]);
        GizWrite_String(nullptr);
    } else if (kind == 12) {
        GizWrite_Float(paramSeconds);
    } else if (kind == 13) {
        GizWrite_UChar(param[0]);
    }
}

// ---------------------------------------------------------------------------
// The manager

GizmoObstacleManager* GizObstacle_GetManager(const WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Obstacle < 0)
        return nullptr;
    return dynamic_cast<GizmoObstacleManager*>(Gizmos_GetManager(world->gizmos, GizKind_Obstacle));
}

int GizmoObstacleManager::GetSectionVersion() { return kGizObstacleSectionVersion; }

GizmoBase* GizmoObstacleManager::CreateGizmo(WorldInfo* w, const QoVec*, uint16_t) {
    auto* o = new GizmoObstacle;
    if (!o)
        return nullptr;
    o->animSet = GameAnimSet_Create(w, kGizObstacleExtraBytes);
    o->SetDefaults(w);
    return o;
}

GizmoBase* GizmoObstacleManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* position,
                                            uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoObstacle* from = GizmoObstacle_From(source);
    if (!w || !from)
        return nullptr;
    GizmoObstacle* o = GizmoObstacle_From(AddGizmo(w, position, yaw, 0));
    if (!o)
        return nullptr;
    GameAnimSet* own = o->animSet;
    const GizmoBase base = *o;
    // Every obstacle field is copied; the gizmo keeps its own base and set.
    GizmoObstacle* self = o;
    std::memcpy(self->onlyCharacterName, from->onlyCharacterName, kObstacleNameSize);
    std::memcpy(self->triggerSpecialName, from->triggerSpecialName, kObstacleNameSize);
    std::memcpy(self->blowUpName, from->blowUpName, kObstacleNameSize);
    self->triggerCentre = from->triggerCentre;
    self->blowUpRef = from->blowUpRef;
    self->returnDelay = from->returnDelay;
    self->triggerRadius = from->triggerRadius;
    self->forwardSpeed = from->forwardSpeed;
    self->backwardSpeed = from->backwardSpeed;
    self->outlineParam = from->outlineParam;
    self->latchTime = from->latchTime;
    self->weightCapacity = from->weightCapacity;
    self->shakeStrength = from->shakeStrength;
    self->storedFloat = from->storedFloat;
    self->boxHalfExtents = from->boxHalfExtents;
    self->obstacleFlags = from->obstacleFlags;
    self->hookValue = from->hookValue;
    self->activeFrameStart = from->activeFrameStart;
    self->activeFrameEnd = from->activeFrameEnd;
    self->moveStrength = from->moveStrength;
    self->coinOffset = from->coinOffset;
    self->coinSpread = from->coinSpread;
    self->coinPitch = from->coinPitch;
    self->coinYaw = from->coinYaw;
    self->boxYaw = from->boxYaw;
    self->coinValue = from->coinValue;
    self->moveSound = from->moveSound;
    self->stopSound = from->stopSound;
    self->obstMode = from->obstMode;
    self->kind = from->kind;
    self->playerFilter = from->playerFilter;
    self->maxPayouts = from->maxPayouts;
    self->subKind = from->subKind;
    self->markerKind = from->markerKind;
    self->state =
        from->state & (kObstCharNamePending | kObstSpecialNamePending | kObstBlowUpPending);
    (void)base;
    o->animSet = own;
    if (own && from->animSet)
        GameAnimSet_Copy(from->animSet, own, GameAnimSys_Of(w));
    if (o->kind == 10)
        o->paramRef = -1;
    else if (o->kind == 12)
        o->paramSeconds = 5.0f;
    else if (o->kind == 13)
        o->param[0] = 5;
    return o;
}

void GizmoObstacleManager::PostLoad(WorldInfo* world) {
    BlowUpManager* blowUps = BlowUps_GetManager(world);
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        // Loaded sets rest at their start until the obstacle plays them (a
        // looping scene animation of their objects does not run by itself).
        if (o)
            GameAnimSet_SnapToStart(o->animSet);
        if (!o || !(o->state & kObstBlowUpPending) || !blowUps)
            continue;
        for (GizmoBase* b = blowUps->gizmos.Head(); b; b = b->Next())
            if (QoStrICmp(b->name, o->blowUpName) == 0) {
                o->blowUpRef = b;
                o->state &= ~kObstBlowUpPending;
                break;
            }
    }
}

void GizmoObstacleManager::OnGizmoDeleted(GizmoBase*) {}

void GizmoObstacleManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        const GizmoObstacle* o = GizmoObstacle_From(g);
        if (!o)
            continue;
        for (int16_t id : {o->moveSound, o->stopSound})
            if (id != -1)
                IdList_AddUnique(list, count, max, id);
    }
}

int GizmoObstacleManager::OnObjectHit(WorldInfo* world, void* hit, void*) {
    if (!hit)
        return 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        if (!o || !o->Shown() || !o->Active() || !(o->state & kObstHasBodies) ||
            (o->state & kObstDestroyed))
            continue;
        for (GameAnimObj* m = o->animSet ? o->animSet->head : nullptr; m; m = m->next)
            if (m->special && static_cast<void*>(m->special->GetBody()) == hit) {
                o->OnHit(world, nullptr, -1);
                return 1;
            }
    }
    return 0;
}

namespace {

bool GizObstacle_standing(const GizmoObstacle* o) {
    return o && o->Shown() && o->Active() && !(o->state & kObstDestroyed);
}

}  // namespace

int GizmoObstacleManager::FindRayTarget(WorldInfo*, GameObject*, const QoVec* point,
                                        const QoVec* vector, float reach, float reachSqr,
                                        int32_t aimed, int32_t flat, int32_t boltType,
                                        BoltAimTarget** outTarget, float* outDistance) {
    if (!point || !vector)
        return 0;
    GizmoAimRay ray;
    GizmoAimRay_Init(&ray, point, vector, reach, reachSqr, aimed, flat, boltType);
    GizmoObstacle* best = nullptr;
    float bestSq = 1e9f;
    for (auto* n = activeList.Head(); n; n = static_cast<decltype(n)>(n->next)) {
        GizmoObstacle* o = GizmoObstacle_From(n->value);
        if (!GizObstacle_standing(o))
            continue;
        const float d = GizmoAimRay_Test(&ray, &o->centre);
        if (d >= 0.0f && d < bestSq) {
            bestSq = d;
            best = o;
        }
    }
    if (!best)
        return 0;
    best->aim.position = best->centre;
    best->aim.vector = {};
    if (outTarget)
        *outTarget = &best->aim;
    if (outDistance)
        *outDistance = bestSq;
    return 1;
}

int GizmoObstacleManager::FindSweptTarget(WorldInfo* world, GameObject* shooter,
                                          const QoVec* points, int pointCount, float radius,
                                          int32_t, int32_t, Bolt* bolt, int32_t, int32_t) {
    if (!points || pointCount <= 0)
        return 0;
    // The nearest standing obstacle without bodies whose bounds the swept
    // points meet, by the walk from the last point to the first.
    GizmoObstacle* best = nullptr;
    float bestSq = 1e9f;
    for (auto* n = activeList.Head(); n; n = static_cast<decltype(n)>(n->next)) {
        GizmoObstacle* o = GizmoObstacle_From(n->value);
        if (!GizObstacle_standing(o) || (o->state & kObstHasBodies))
            continue;
        float d = 0.0f;
        if (SweptPointsMeetSphere(points, pointCount, radius, &o->centre, o->boundRadius,
                                  shooter ? &shooter->pos : nullptr, &d) &&
            d < bestSq) {
            bestSq = d;
            best = o;
        }
    }
    if (!best)
        return 0;
    const QoVec at = bolt ? bolt->position : points[pointCount - 1];
    if (!best->OnHit(world, &at, shooter ? shooter->playerIndex : -1) && bolt) {
        QoVec d = {best->centre.x - at.x, best->centre.y - at.y, best->centre.z - at.z};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (l > 0.0f)
            d = {d.x / l, d.y / l, d.z / l};
        Bolt_Deflect(bolt, &bolt->direction, &d, nullptr);
    }
    return 1;
}

int GizmoObstacleManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* at, int ax, int ay, int az,
                                     float scale, int colour, int, float) {
    GizmoObstacle* o = GizmoObstacle_From(gizmo);
    if (!o || !o->animSet || !at)
        return 0;
    QoVec from = o->position;
    QoVec c;
    if (GameAnimSet_GetCentre(o->animSet, &c, 1, 1, 1, 0))
        from = c;
    return GameAnimSet_DrawTransformed(o->animSet, &from, at, ax, ay, az, scale, 1,
                                       float(uint32_t(colour) >> 24) / 255.0f)
               ? 1
               : 0;
}

// ---- The per-frame logic ----

bool GizmoObstacle_CharacterPasses(const GizmoObstacle* o, const GameObject* c) {
    if ((c->charFlags & (kCharFlagInUse | kCharFlagActive)) != (kCharFlagInUse | kCharFlagActive))
        return false;
    if (c->deadKind || (o->obstacleFlags & kObstNoCharacters))
        return false;
    if (o->onlyCharacter && c != o->onlyCharacter)
        return false;
    if ((o->obstacleFlags & kObstPlayerSlotOnly) && c->playerIndex < 0)
        return false;
    if ((o->obstacleFlags & kObstPlayersOnly) && !(c->charFlags & kCharFlagPlayerControlled))
        return false;
    if ((o->obstacleFlags & kObstHoldingOnly) && !c->heldItem)
        return false;
    if ((o->obstacleFlags & kObstVehiclesOnly) &&
        !(c->type && (c->type->kindFlags & kCharTypeKindVehicle)))
        return false;
    // No character type carries a stand-on flag: an obstacle for them only
    // is worked by no character.
    if (o->obstacleFlags & kObstStandOnOnly)
        return false;
    return true;
}

namespace {

// The builder mode word: editing, and its first testing mode.
constexpr int32_t kGizObstacleBuilderEditing = 1;
constexpr int32_t kGizObstacleBuilderTesting = 2;

// How far above the water a level marker must stand to rise.
constexpr float kGizObstacleMarkerClearance = 0.01f;

// The obstacle flags with which the extra trigger points count for nothing.
constexpr uint32_t kGizObstaclePointsSkipped = kObstStandOnOnly | kObstHoldingOnly |
                                               kObstPlayersOnly | kObstVehiclesOnly |
                                               kObstPlayerSlotOnly | kObstInverted;

QoVec GizObstacle_points[kObstacleTriggerPointsMax];
int32_t GizObstacle_pointCount = 0;

// The kinds whose trigger special counts as a trigger.
bool GizObstacle_specialTriggers(uint8_t kind) {
    return kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 13;
}

// The kinds the camera's eye works with kObstCameraCounts, while the main
// camera is in a mode.
bool GizObstacle_cameraTriggers(const GizmoObstacle* o) {
    return (o->obstacleFlags & kObstCameraCounts) && (o->kind == 1 || o->kind == 5) &&
           GameCam_Main.mode != CAM_NONE;
}

// The slot bit of a player character in play (0 for any other character).
uint32_t GizObstacle_playerBit(const GameObject* c) {
    const bool player =
        (c->charFlags & (kCharFlagInUse | kCharFlagActive)) == (kCharFlagInUse | kCharFlagActive) &&
        !c->deadKind && (c->charFlags & kCharFlagPlayerControlled) && c->playerIndex >= 0 &&
        c->playerIndex < 32;
    return player ? 1u << c->playerIndex : 0u;
}

void GizObstacle_presence(GizmoObstacle* o, WorldInfo*) {
    o->state &= ~kObstPresent;
    if (o->animSet && o->animSet->animatedCount && o->AtEnd() && o->obstMode == 0)
        return;
    GameObject* found = nullptr;
    float weight = 0.0f;
    const bool seeSaw = (o->state & kObstSeeSawBody) != 0;
    const bool weighing =
        o->weightCapacity > 0.0f || (o->obstacleFlags & kObstWeightFades) || seeSaw;
    // A trigger special, the camera or an extra trigger point nearer than
    // any character.
    bool other = false;
    // The players in play, and those of them inside.
    uint32_t missing = 0, inside = 0;
    if (!(o->runFlags & (kObstRunForced2 | kObstRunLatched))) {
        float best = o->triggerRadius * o->triggerRadius;
        const auto nearer = [o, &best](const QoVec& p) {
            const float dx = p.x - o->triggerCentre.x, dy = p.y - o->triggerCentre.y,
                        dz = p.z - o->triggerCentre.z;
            const float d = dx * dx + dy * dy + dz * dz;
            if (d > best || !o->IsInTriggerBox(&p))
                return false;
            best = d;
            return true;
        };
        if (o->triggerSpecial && GizObstacle_specialTriggers(o->kind))
            other = nearer(o->triggerSpecial->GetPosition());
        if (GizObstacle_cameraTriggers(o) && nearer(GameCam_Main.eye))
            other = true;
        if (!(o->obstacleFlags & kGizObstaclePointsSkipped) && !o->onlyCharacter &&
            !o->triggerSpecial)
            for (int32_t i = 0; i < GizObstacle_pointCount; ++i)
                if ((!GizObstacle_TriggerPointFilter ||
                     GizObstacle_TriggerPointFilter(o, &GizObstacle_points[i])) &&
                    nearer(GizObstacle_points[i]))
                    other = true;
        for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
            GameObject* c = &GameObjects[i];
            const uint32_t playerBit = GizObstacle_playerBit(c);
            missing |= playerBit;
            if (!GizmoObstacle_CharacterPasses(o, c))
                continue;
            const float dx = c->pos.x - o->triggerCentre.x, dy = c->pos.y - o->triggerCentre.y,
                        dz = c->pos.z - o->triggerCentre.z;
            const float d = dx * dx + dy * dy + dz * dz;
            if (d > o->triggerRadius * o->triggerRadius || !o->IsInTriggerBox(&c->pos))
                continue;
            inside |= playerBit;
            const int32_t counts = o->CharacterCounts(c);
            if (!counts)
                continue;
            if (weighing) {
                float w = std::fabs(leap::D(c).weight);
                if (o->obstacleFlags & kObstWeightFades)
                    w *= std::fmax(0.0f, std::fmin(1.0f, 1.0f - std::sqrt(d) / o->triggerRadius));
                weight += counts > 0 ? w : -w;
            }
            if (d <= best) {
                best = d;
                found = c;
                other = false;
            }
        }
    }
    if (weighing && !(o->runFlags & kObstRunLatched)) {
        const float capacity = o->weightCapacity > 0.0f ? o->weightCapacity : 1.0f;
        float m = std::fmax(-1.0f, std::fmin(1.0f, weight / capacity));
        if (seeSaw && (o->obstacleFlags & kObstSeeSaw) && !(weight > 0.0f))
            m = -1.0f;
        if (m >= 1.0f)
            Hint_Show(kGizObstacleWeightHint);
        const float target =
            GizmoObstacle_WeightTarget(GameAnimSet_GetStartTime(o->animSet),
                                       GameAnimSet_GetEndTime(o->animSet), m, seeSaw, o->latchTime);
        if (o->latchTime > 1.0f && m >= 1.0f && target >= o->latchTime) {
            o->runFlags |= kObstRunLatched;
            if (o->obstMode == 4 && o->AtEnd())
                o->returnTimer = o->returnDelay;
        }
        GameAnimSet_PlayTo(o->animSet, target, o->forwardSpeed, o->backwardSpeed);
        GameAnimSet_Activate(o->animSet);
        if (found || other) {
            o->state |= kObstPresent;
            o->lastTrigger = found;
        }
        return;
    }
    bool present = found || other;
    if (o->obstacleFlags & kObstInverted)
        present = !present;
    // Every player in play must be inside.
    if ((o->obstacleFlags & kObstAllPlayers) && (missing & ~inside))
        present = false;
    if (present) {
        o->state |= kObstPresent;
        o->lastTrigger = found;
    }
    if (o->runFlags & kObstRunLatched) {
        if (o->AtEnd()) {
            o->returnTimer -= GameFrameTime;
            if (o->returnTimer <= 0.0f)
                o->runFlags = uint8_t(o->runFlags & ~kObstRunLatched);
        } else {
            o->PlayForward();
            o->returnTimer = o->returnDelay;
        }
        return;
    }
    if ((o->state & kObstPresent) || (o->runFlags & kObstRunForced2)) {
        if (o->kind == 13 && o->lastTrigger && o->param[1] < o->param[0]) {
            o->captured = o->lastTrigger;
            ++o->param[1];
        }
        if (!(o->animSet && o->animSet->progressState == kGameAnimToEnd) && !o->AtEnd())
            o->PlayForward();
        o->returnTimer = o->returnDelay;
        return;
    }
    if (o->AtStart())
        return;
    if (o->AtEnd() && o->returnTimer > 0.0f) {
        o->returnTimer -= GameFrameTime;
        return;
    }
    if (!(o->animSet && o->animSet->progressState == kGameAnimToStart))
        o->PlayBackward();
}

uint64_t GizObstacle_thresholdValue(const GizmoObstacle* o) {
    switch (o->subKind) {
        case 0:
            return uint64_t(SaveGame_Coins());
        case 1:
        case 2:
            return uint64_t(SaveGame_Coins());
        default:
            return 0;
    }
}

// A level marker: the highest of its marker kind this pass; outside the
// builder's editing it rises while it stands above the water and stops
// where it is while the water covers it.
void GizObstacle_marker(GizmoObstacle* o) {
    if (o->markerKind >= 1 && o->markerKind <= kObstacleMarkerKinds) {
        const int32_t k = o->markerKind - 1;
        if (!GizObstacle_MarkerTop[k] || o->position.y > GizObstacle_MarkerHeight[k]) {
            GizObstacle_MarkerTop[k] = o;
            GizObstacle_MarkerHeight[k] = o->position.y;
        }
    }
    if (Builder_EditMode == kGizObstacleBuilderEditing)
        return;
    if (o->position.y > GizObstacle_WaterLevel + kGizObstacleMarkerClearance) {
        if (!o->AtEnd())
            o->PlayForward();
    } else {
        o->PauseAnim();
    }
}

// The builder's testing modes: an obstacle stands where its builder toggle
// puts it, at its start while the toggle is on, at its end while off.
void GizObstacle_builderToggle(GizmoObstacle* o) {
    const int32_t going = o->animSet ? o->animSet->progressState : kGameAnimAtStart;
    if (o->state & kObstBuilderToggle) {
        if (!o->AtStart() && going != kGameAnimToStart)
            o->PlayBackward();
    } else if (!o->AtEnd() && going != kGameAnimToEnd) {
        o->PlayForward();
    }
}

void GizObstacle_kind(GizmoObstacle* o, WorldInfo* world) {
    switch (o->kind) {
        case 0:
            if (o->obstacleFlags & kObstWhippable) {
                o->runFlags |= kObstRunForced2;
                GizObstacle_presence(o, world);
            } else if (!(o->runFlags & kObstRunForced2) && (o->AtStart() || o->AtRest())) {
                o->PlayForward();
            }
            break;
        case 1:
        case 2:
        case 5:
        case 6:
        case 13:
            GizObstacle_presence(o, world);
            break;
        case 3:
        case 11:
        case 12:
            if ((o->obstacleFlags & kObstWhippable) || (o->runFlags & kObstRunForced) ||
                !o->AtStart()) {
                o->runFlags |= kObstRunForced2;
                GizObstacle_presence(o, world);
            }
            break;
        case 4:
            if (o->AtEnd() && o->returnTimer > 0.0f) {
                o->returnTimer -= GameFrameTime;
            } else if (o->state & (kObstScriptStarted | kObstScriptSpeed)) {
                if (o->speed == 0.0f)
                    o->PauseAnim();
                else if (o->speed > 0.0f)
                    o->PlayForward();
                else
                    o->PlayBackward();
            }
            break;
        case 9:
            GizObstacle_marker(o);
            break;
        case 8:
            if (o->AtStart() && o->AtRest() &&
                GizObstacle_thresholdValue(o) >= uint64_t(o->coinValue ? o->coinValue : 1))
                o->PlayForward();
            break;
        default:
            break;
    }
}

// A moving obstacle with a shake strength shakes the camera every frame,
// or only as it leaves its start, or only as it comes to its end.
bool GizObstacle_shakes(const GizmoObstacle* o, bool wasAtStart) {
    if (!(o->shakeStrength > 0.0f))
        return false;
    const uint32_t only = o->obstacleFlags & (kObstShakeAtStart | kObstShakeAtEnd);
    if (!only)
        return true;
    return ((only & kObstShakeAtStart) && wasAtStart) || ((only & kObstShakeAtEnd) && o->AtEnd());
}

void GizObstacle_shatter(GizmoObstacle* o, WorldInfo* world) {
    if (o->obstacleFlags & kObstShatterEach) {
        for (GameAnimObj* m = o->animSet ? o->animSet->head : nullptr; m; m = m->next)
            if (m->special) {
                const QoVec at = m->special->GetPosition();
                BlowUps_BlowUpAt(world, o->blowUpRef, &at);
            }
    } else {
        BlowUps_BlowUpAt(world, o->blowUpRef, &o->centre);
    }
    GameAnimSet_SetVisible(o->animSet, 0);
}

void GizObstacle_resetAfterUse(GizmoObstacle* o) {
    o->ResetAnim();
    o->UpdateBounds();
    o->SetVisible(1);
    o->state &= ~kObstDestroyed;
    if (o->kind == 13) {
        o->captured = nullptr;
    }
}

void GizObstacle_arrived(GizmoObstacle* o, WorldInfo* world) {
    o->runFlags = uint8_t(o->runFlags & ~kObstRunWhipHeld);
    const bool again = o->obstMode == 0 || o->obstMode == 3 ||
                       (o->obstacleFlags & kObstPayEveryArrival) || o->payouts < o->maxPayouts;
    if (!again)
        return;
    if (o->obstacleFlags & kObstBlinkOut)
        o->fadeTimer = kGizObstacleBlinkTime;
    if (o->blowUpRef && !(o->state & kObstDestroyed)) {
        GizObstacle_shatter(o, world);
        o->state |= kObstDestroyed;
    }
    const bool unpaid = !(o->runFlags & kObstRunCoinsPaid) ||
                        (o->obstacleFlags & kObstPayEveryArrival) || o->payouts < o->maxPayouts;
    if (o->coinValue && o->kind != 8 && unpaid) {
        QoMtx rx, ry, r;
        QoMtxSetRotX(&rx, o->coinPitch);
        QoMtxSetRotY(&ry, o->coinYaw);
        QoMtxMul(&r, &rx, &ry);
        const QoVec up = {0.0f, 1.0f, 0.0f};
        QoVec dir;
        QoVecMtxRotate(&dir, &up, &r);
        const QoVec at = {o->centre.x + o->coinOffset.x, o->centre.y + o->coinOffset.y,
                          o->centre.z + o->coinOffset.z};
        Pickups_SpawnCoins(int32_t(o->coinValue), 0, 0, 0, 0, &at, &dir, 2.0f, -1, o->coinSpread,
                           2000000.0f, 0, 1, 0);
        o->runFlags |= kObstRunCoinsPaid;
        ++o->payouts;
    }
    if (o->obstMode == 3 && !(o->obstacleFlags & kObstBlinkOut))
        GizObstacle_resetAfterUse(o);
}

}  // namespace

void GizmoObstacleManager::PostUpdate(WorldInfo* world, float dt) {
    strongest = nullptr;
    for (int32_t k = 0; k < kObstacleMarkerKinds; ++k) {
        GizObstacle_MarkerTop[k] = nullptr;
        GizObstacle_MarkerHeight[k] = 0.0f;
    }
    const int32_t frame = world ? world->frameCounter : 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        if (!o || (o->obstacleFlags & kObstSwitchedOff))
            continue;
        // 1. This frame's trigger, pending names.
        o->lastTrigger = nullptr;
        o->flags = uint16_t(o->flags & ~kGizmoWantsActive);
        if ((o->state & kObstCharNamePending) && world) {
            if (GameObject* c = AISys_FindCharByName(nullptr, o->onlyCharacterName)) {
                o->onlyCharacter = c;
                o->state &= ~kObstCharNamePending;
            }
        }
        if ((o->state & kObstSpecialNamePending) && world) {
            if (ZuboSpecial* s = Level_FindSpecial(nullptr, world, o->triggerSpecialName)) {
                o->triggerSpecial = s;
                o->state &= ~kObstSpecialNamePending;
            }
        }
        if ((o->obstacleFlags & kObstProgressEveryFrame) && o->AtRest())
            GameAnimSet_UpdateProgress(o->animSet);
        const bool wasAtEnd = o->AtEnd();
        const bool wasAtStart = o->AtStart();
        // 2. The kind's logic.
        if (o->Shown() && (o->Active() || (o->state & kObstScriptStarted)) && o->animSet &&
            !(o->runFlags & kObstRunFinished) && !(o->state & kObstDestroyed)) {
            if (o->kind == 7) {
                const float s = (o->runFlags & kObstRunLatched) ? 1.0f
                                : (o->state & kObstScriptSpeed) ? o->speed
                                : o->obstMode == 1              ? -1.0f
                                                                : 0.0f;
                if (s == 0.0f)
                    o->PauseAnim();
                else
                    GameAnimSet_Play(o->animSet, s * o->forwardSpeed, 0);
            } else if (Builder_EditMode < kGizObstacleBuilderTesting || o->kind == 9) {
                GizObstacle_kind(o, world);
            } else {
                GizObstacle_builderToggle(o);
            }
        }
        // 3. While it moves.
        GameAnimSet_UpdateProgress(o->animSet);
        const bool moving = o->animSet && !o->AtRest();
        if (moving) {
            if (!strongest || o->moveStrength > strongest->moveStrength)
                strongest = o;
            if (!o->wasMoving && o->moveSound != -1)
                Sfx_PlayRaw(o->moveSound, &o->centre, 0);

        } else if (o->wasMoving && o->stopSound != -1) {
            Sfx_PlayRaw(o->stopSound, &o->centre, 0);
        }
        o->wasMoving = moving;
        if ((moving || (o->AtEnd() && !wasAtEnd)) && GizObstacle_shakes(o, wasAtStart))
            GameCam_Shake(nullptr, 1.0f, 1.0f, 1.0f, 0);
        // 4. At the end.
        if (o->AtEnd() && !wasAtEnd)
            GizObstacle_arrived(o, world);
        // 5. Blinking out.
        if ((o->obstacleFlags & kObstBlinkOut) && o->fadeTimer > 0.0f &&
            (o->obstMode == 0 || o->obstMode == 3)) {
            o->fadeTimer -= dt;
            if (o->fadeTimer > 0.0f) {
                GameAnimSet_SetVisible(o->animSet, (frame % 6) < 3 ? 1 : 0);
            } else if (o->obstMode == 3) {
                GizObstacle_resetAfterUse(o);
            } else {
                o->SetVisible(0);
            }
        }
        // 6. The target list.
        if (!(o->state & kObstDestroyed) && o->fadeTimer <= 0.0f &&
            (((o->obstacleFlags & kObstWhippable) && (o->obstMode != 0 || o->AtStart())) ||
             (o->obstacleFlags & kObstBreakable)))
            o->flags |= kGizmoWantsActive;
        // 7. Progress and the script's words.
        o->progress = GameAnimSet_GetProgress(o->animSet);
        o->state &= ~(kObstScriptStarted | kObstScriptSpeed);
        o->speed = 1.0f;
    }
    SyncActiveList();
    GizObstacle_pointCount = 0;
}

constinit GizObstacleTriggerFilterFn GizObstacle_TriggerPointFilter = nullptr;
constinit float GizObstacle_WaterLevel = kObstacleNoWater;
constinit GizmoObstacle* GizObstacle_MarkerTop[kObstacleMarkerKinds] = {};
constinit float GizObstacle_MarkerHeight[kObstacleMarkerKinds] = {};

int32_t GizObstacle_AddTriggerPoint(const QoVec* point) {
    if (!point || GizObstacle_pointCount >= kObstacleTriggerPointsMax)
        return 0;
    GizObstacle_points[GizObstacle_pointCount++] = *point;
    return 1;
}

int32_t GizObstacle_TriggerPointCount() { return GizObstacle_pointCount; }

// ---- Drawing ----

bool GizmoObstacle_DrawText(const GizmoObstacle* o, int32_t builderEditing, char* out,
                            int32_t size) {
    if (!o || !out || size < kQoFormatUInt64Chars)
        return false;
    out[0] = 0;
    if (o->kind == 8 && o->subKind != 3 && o->subKind != 4) {
        FormatUInt64(o->coinValue, out);
        return true;
    }
    if (o->kind == 12 && builderEditing) {
        std::snprintf(out, size_t(size), "%d", int(o->paramSeconds));
        return true;
    }
    if (o->kind == 13) {
        if (builderEditing)
            std::snprintf(out, size_t(size), "%d", int(o->param[0]));
        else
            std::snprintf(out, size_t(size), "%d/%d", int(o->param[1]), int(o->param[0]));
        return true;
    }
    return false;
}

void GizmoObstacleManager::Draw(WorldInfo* world, float) {
    const QoCamera* camera = QoCameraCurrent;
    const int32_t editing = Builder_EditMode == kGizObstacleBuilderEditing ? 1 : 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        const GizmoObstacle* o = GizmoObstacle_From(g);
        if (!o || !o->Shown() || (o->state & kObstDestroyed))
            continue;
        char text[kQoFormatUInt64Chars + 8];
        if (!GizmoObstacle_DrawText(o, editing, text, int32_t(sizeof text)))
            continue;
        const bool gate = o->kind == 8;
        const QoVec at = {o->position.x, o->position.y + (gate ? 2.5f : 1.75f), o->position.z};
        QoVec screen;
        if (gate && (!Camera_ProjectPoint(&o->position, 0.0f, &screen, nullptr, camera) ||
                     std::fabs(screen.x) > 1.1f || std::fabs(screen.y) > 1.1f))
            continue;
        QoMtx m;
        MtxBillboardY(&m, &at);
        if (gate) {
            // Gold, pulsing; the coin beside the number.
            const float alpha = (0.9f + 0.1f * std::sin(GameTime)) * 0.75f;
            const uint32_t a = uint32_t(std::lround(alpha * 255.0f));
            GameText_Print3D(nullptr, text, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0,
                             a << 24 | 255u << 16 | 191u << 8, &m, 0);
            const QoVec coin = {at.x - camera->mtx.m[0][0] * 0.5f, at.y,
                                at.z - camera->mtx.m[0][2] * 0.5f};
            if (CoinPart_ModelSlot >= 0)
                DrawSpecialTransformed(world, CoinPart_ModelSlot, &coin, 0, 0, 0, 1.0f, 1.0f, 1.0f,
                                       0);
        } else {
            GameText_Print3D(nullptr, text, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0xFFFFFFFFu, &m, 0);
        }
    }
}

// ---- Progress ----

void GizObstacle_ResetProgress(WorldInfo*, void* progress) {
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

void* GizmoObstacleManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    if (n <= 0)
        return nullptr;
    GizmoProgress* record = GizmoProgress_CreateWithByteArray(kGizObstacleProgressArrays, n);
    GizObstacle_ResetProgress(nullptr, record);
    return record;
}

void GizmoObstacleManager::StoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizObstacle_ResetProgress(w, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoObstacle* o = GizmoObstacle_From(g);
        if (!o)
            continue;
        const int32_t bits[11] = {o->Active(),
                                  o->Shown(),
                                  (o->runFlags & 0x02) ? 1 : 0,
                                  (o->runFlags & 0x04) ? 1 : 0,
                                  (o->runFlags & 0x08) ? 1 : 0,
                                  (o->runFlags & 0x10) ? 1 : 0,
                                  (o->state & kObstDestroyed) ? 1 : 0,
                                  (o->runFlags & 0x20) ? 1 : 0,
                                  (o->runFlags & 0x40) ? 1 : 0,
                                  (o->obstacleFlags & kObstBlinkOut) && o->fadeTimer > 0.0f,
                                  (o->state & kObstWhipped) ? 1 : 0};
        for (int32_t k = 0; k < 11; ++k)
            if (GizmoProgressItem* item = record->Item(k))
                item->SetBit(i, bits[k]);
        if (GizmoProgressItem* item = record->Item(11))
            item->SetByte(i, o->payouts);
    }
}

void GizmoObstacleManager::RestoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        if (!o)
            continue;
        o->Init(w);
        if (!record)
            continue;
        auto bit = [&](int32_t k) {
            GizmoProgressItem* item = record->Item(k);
            return item ? item->GetBit(i) : 0;
        };
        o->flags = uint16_t(bit(0) ? o->flags | kGizmoActive : o->flags & ~kGizmoActive);
        o->SetVisible(bit(1));
        const uint8_t runBits[7] = {0x02, 0x04, 0x08, 0x10, 0, 0x20, 0x40};
        for (int32_t k = 0; k < 7; ++k)
            if (runBits[k])
                o->runFlags =
                    uint8_t(bit(2 + k) ? o->runFlags | runBits[k] : o->runFlags & ~runBits[k]);
        o->state = bit(6) ? o->state | kObstDestroyed : o->state & ~kObstDestroyed;
        o->state = bit(10) ? o->state | kObstWhipped : o->state & ~kObstWhipped;
        if (bit(9))
            GameAnimSet_SetVisible(o->animSet, 0);
        if (GizmoProgressItem* item = record->Item(11))
            o->payouts = uint8_t(item->GetByte(i));
    }
}

// ---- The kind ----

GizmoManager* GizObstacle_CreateManager(WorldInfo* world) {
    if (GizKind_Obstacle < 0 || GizKind_Obstacle >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoObstacleManager(world, uint16_t(GizKind_Obstacle));
}

void GizObstacle_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizObstacle";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizObstacle_CreateManager;
    desc->callbacks.progressDefaults = GizObstacle_ResetProgress;
    desc->callbacks.flags = 0x43C0;
    GizKind_Obstacle = kind;
}

float GizmoObstacle_WeightTarget(float start, float end, float m, bool seeSaw, float latchTime) {
    float target = seeSaw ? (start + end) * 0.5f + (end - (start + end) * 0.5f) * m
                          : start + (end - start) * m;
    if (latchTime > 1.0f)
        target = std::fmin(target, latchTime);
    return std::fmax(start, std::fmin(end, target));
}

GizmoObstacle* GizmoObstacles_FindNearestOfKind(const QoVec* point, int32_t useSetCentre,
                                                float* outDistSq, int32_t kind) {
    GizmoObstacleManager* m = GizObstacle_GetManager(WorldInfo_Current);
    GizmoObstacle* best = nullptr;
    float bestSq = 1e9f;
    for (GizmoBase* g = m && point ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        if (!o || !o->Shown() || !o->Active() || (o->state & kObstDestroyed) ||
            (kind != -1 && o->kind != kind))
            continue;
        const QoVec& at = useSetCentre ? o->centre : o->position;
        const float dx = at.x - point->x, dy = at.y - point->y, dz = at.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestSq) {
            bestSq = d;
            best = o;
        }
    }
    if (outDistSq)
        *outDistSq = bestSq;
    return best;
}

GizmoObstacle* GizmoObstacles_FindPushable(const GameObject* character, int32_t activeOnly) {
    GizmoObstacleManager* m = GizObstacle_GetManager(WorldInfo_Current);
    GizmoObstacle* best = nullptr;
    float bestSq = 1e9f;
    for (GizmoBase* g = m && character ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        if (!o || o->kind != 7 || (activeOnly && !o->Active()) || !o->CharacterCounts(character))
            continue;
        const float dx = o->centre.x - character->pos.x, dy = o->centre.y - character->pos.y,
                    dz = o->centre.z - character->pos.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestSq) {
            bestSq = d;
            best = o;
        }
    }
    return best;
}

int32_t GizObstacle_WeightHintTest(HintRecord*) {
    GizmoObstacleManager* m = GizObstacle_GetManager(WorldInfo_Current);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        const GizmoObstacle* o = GizmoObstacle_From(g);
        if (!o || !o->Shown() || !o->Active() || (o->state & kObstDestroyed) ||
            o->weightCapacity <= 1.0f)
            continue;
        for (int32_t slot = 0; slot < 2; ++slot) {
            const GameObject* c = Players_GetCharacter(slot);
            if (!c)
                continue;
            const float dx = c->pos.x - o->position.x, dy = c->pos.y - o->position.y,
                        dz = c->pos.z - o->position.z;
            if (dx * dx + dy * dy + dz * dz < 2.25f)
                return 1;
        }
    }
    return 0;
}

// ---- The AI's reads ----

namespace {

const GizmoObstacle* GizObstacle_ofRecord(const GIZMO* g) {
    return g ? dynamic_cast<const GizmoObstacle*>(g) : nullptr;
}

}  // namespace

uint8_t GizObstacle_LockByte(const GIZMO* g) {
    const GizmoObstacle* o = GizObstacle_ofRecord(g);
    return o ? o->runFlags : 0;
}

GameObject* GizObstacle_LastWorker(const GIZMO* g) {
    const GizmoObstacle* o = GizObstacle_ofRecord(g);
    return o ? o->lastTrigger : nullptr;
}

int32_t GizObstacle_StateValue(const GIZMO* g) {
    const GizmoObstacle* o = GizObstacle_ofRecord(g);
    return o && o->animSet ? o->animSet->progressState : 0;
}

// ---- The level-script actions' operations ----

float ObstacleGizmo_AnimSpeed(const GizmoBase* gizmo) {
    const GizmoObstacle* o = GizmoObstacle_From(gizmo);
    return o ? GameAnimSet_GetSpeed(o->animSet) : 0.0f;
}

int32_t ObstacleGizmo_State(const GizmoBase* gizmo) {
    const GizmoObstacle* o = GizmoObstacle_From(gizmo);
    return o && o->animSet ? o->animSet->progressState : 0;
}

void ObstacleGizmo_PlayForward(GizmoBase* g) {
    if (GizmoObstacle* o = GizmoObstacle_From(g))
        o->PlayForward();
}
void ObstacleGizmo_PlayBackward(GizmoBase* g) {
    if (GizmoObstacle* o = GizmoObstacle_From(g))
        o->PlayBackward();
}
void ObstacleGizmo_SnapToEnd(GizmoBase* g) {
    if (GizmoObstacle* o = GizmoObstacle_From(g))
        o->SnapToEnd();
}
void ObstacleGizmo_ResetAnim(GizmoBase* g) {
    if (GizmoObstacle* o = GizmoObstacle_From(g))
        o->ResetAnim();
}
void ObstacleGizmo_PauseAnim(GizmoBase* g) {
    if (GizmoObstacle* o = GizmoObstacle_From(g))
        o->PauseAnim();
}
void ObstacleGizmo_SetSpeed(GizmoBase* g, int32_t which, float s) {
    GizmoObstacle* o = GizmoObstacle_From(g);
    if (!o)
        return;
    if (which == 1)
        o->forwardSpeed = s;
    else if (which == 2)
        o->backwardSpeed = s;
}
void ObstacleGizmo_SetTriggerType(GizmoBase* g, int32_t type) {
    GizmoObstacle* o = GizmoObstacle_From(g);
    if (o && type >= 0 && type <= 13)
        o->kind = uint8_t(type);
}
