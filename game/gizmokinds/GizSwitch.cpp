/*
 * Runs switches that characters pull, from two sides: the manager moves each switch through its
 * states once per update, while a character context draws the puller to the marker and sets the
 * switch going. A pull reserves the switch, starts its set when the character's animation reaches
 * the hit point, then ends in holding or down, and a returning switch goes back to ready. The
 * sides meet in state and switchFlags, and a character whose switch has lost the in-use flag
 * leaves its context. Outputs are worked out from these on request. Section data must be read in
 * the order it was written, with the version choosing the fields.
 */
#include "game/gizmokinds/GizSwitch.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/builder/BuilderGizmoTaps.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharSupport.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kGizSwitchSectionVersion = 5;
// Three bit arrays (active, visible, pulled) and one byte array with the current position, each
// indexed by the gizmo's place in the manager's list.
constexpr int32_t kGizSwitchProgressItems = 4;
// Asked for on each animated object of a set; the section's 16-bit value takes the first two bytes
// of it.
constexpr int32_t kGizSwitchExtraBytes = 8;
constexpr float kGizSwitchNoDistance = 1e9f;
constexpr float kGizSwitchMarkerProbe = 0.2f;
constexpr float kGizSwitchMarkerLift = 0.005f;
constexpr float kGizSwitchFadeRate = 4.0f;
// A squared distance, so 0.16 stands for a reach of 0.4.
constexpr float kGizSwitchHintReachSq = 0.16f;
// The builder piece flag of a multi-position switch with two handles.
constexpr uint32_t kGizSwitchMultiPiece = 0x200000;

int32_t GizSwitch_defaultPullAnim() { return CharAnim_FindIdByName("pulllever"); }

// One object's 16-bit value: into its extra block, or a scratch word for an
// object the set did not create (the value is read past all the same).
void GizSwitch_readObject(GameAnimObj* member, void*) {
    const int16_t v = BinFileReadShort();
    if (member && member->extra)
        std::memcpy(member->extra, &v, sizeof v);
}

// An object without an extra block still writes a 0, because the reader takes one short per object
// and would otherwise lose its place in the section.
void GizSwitch_writeObject(GameAnimObj* member, void*) {
    int16_t v = 0;
    if (member && member->extra)
        std::memcpy(&v, member->extra, sizeof v);
    GizWrite_Short(v);
}

// A string of the section; false for a damaged length or one past the end.
bool GizSwitch_readString(char* buffer, int32_t capacity) {
    // Cleared first, so a failed read leaves an empty string and not the text of the string read
    // before it; LoadData uses one buffer for several strings.
    std::memset(buffer, 0, size_t(capacity));
    if (GizLoad_BytesLeft() < 1)
        return false;
    return GizRead_String(buffer, capacity) >= 0 && GizLoad_BytesLeft() >= 0;
}

int16_t GizSwitch_sample(const char* name) {
    if (!name[0] || !g_soundInterface)
        return -1;
    const int32_t s = g_soundInterface->FindSample(name);
    // Sample numbers are kept in 16 signed bits with -1 for no sound. Without the upper limit
    // 40000 would turn into -25536, which is not -1 and would be passed on to be played.
    return int16_t(s >= 0 && s < 0x8000 ? s : -1);
}

const char* GizSwitch_sampleName(int16_t sample) {
    return sample >= 0 && g_soundInterface ? g_soundInterface->GetSampleName(sample) : nullptr;
}

void GizSwitch_playSample(int16_t sample, const QoVec* at) {
    if (sample != -1)
        Sfx_PlayRaw(sample, at, 0);
}

// In a pull that is not broken off the two flags overlap, in-use from the start and pulled from
// the end of the movement, so nobody else can take the switch until its return has ended.
bool GizSwitch_free(const GizSwitch* s) {
    return s->Active() && s->Shown() && !(s->switchFlags & (kGizSwitchInUse | kGizSwitchPulled));
}

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizSwitch::~GizSwitch() {
    // The switch owns its animation set, made in CreateGizmo or LoadData, so the set goes with it.
    GameAnimSet_Delete(animSet);
    animSet = nullptr;
}

// Gives null for a null pointer as well as for a gizmo of another kind; the loops over the
// manager's list rely on that to skip entries.
GizSwitch* GizSwitch_From(GizmoBase* gizmo) { return dynamic_cast<GizSwitch*>(gizmo); }

// Values the section may not replace: the pull animation stays when the stored name is empty or
// unknown, and the start position stays for versions below 5, which do not carry one.
void GizSwitch::SetDefaults() {
    pullAnim = GizSwitch_defaultPullAnim();
    markerDistance = 0.3f;
    speed = 1.0f;
    stopTime = 0.0f;
    holdTime = 0.0f;
    pullSound = returnSound = -1;
    // A new switch is not free to use yet; Init moves it to ready once its objects are in place.
    state = kGizSwitchInUseState;
    switchFlags =
        uint16_t((switchFlags & ~(kGizSwitchWraps | kGizSwitchNoMarker | kGizSwitchOption4)) |
                 kGizSwitchReturns);
    positionCount = 1;
    // Counted from 1, so 1 becomes currentPosition 0 in Init. A stored 0 leads to the same
    // position.
    startPosition = 1;
    centre = {};
}

// Measures the centre from the set's objects and keeps the old one when the set is empty or gives
// none. markerBase is a world point for a switch without a template, but an offset for one with a
// template: position (5, 0, 2) and centre (5, 1, 2) give (0, -1, 0). UpdateMarker therefore reads
// it only in the first case.
void GizSwitch::RefreshCentre() {
    QoVec c;
    if (animSet && animSet->head && GameAnimSet_GetCentre(animSet, &c, 1, 1, 1, 16))
        centre = c;
    GizmoBase* root = GetRootTemplate();
    if (!root) {
        markerBase = centre;
    } else if (GizSwitch* t = GizSwitch_From(root); t && t->animSet && t->animSet->head) {
        markerBase = {position.x - centre.x, position.y - centre.y, position.z - centre.z};
    }
}

void GizSwitch::UpdateMarker() {
    const float a = float(uint16_t(angleY + 0x8000)) * (6.2831853f / 65536.0f);
    const QoVec off = {std::sin(a) * markerDistance, 0.0f, std::cos(a) * markerDistance};
    const QoVec base = GetRootTemplate() ? position : markerBase;
    markerPoint = {base.x + off.x, base.y + off.y, base.z + off.z};
    markerAngleX = markerAngleZ = 0;
    const float h = ProbeGroundHeight(nullptr, &markerPoint, kGizSwitchMarkerProbe, 0);
    // The probe gives no ground normal: the marker lies flat on the ground
    // it found.
    if (h != 2000000.0f)
        markerPoint.y = h;
    // Added whether or not a height was found, so a marker on ground at 2.0 ends at 2.005 and does
    // not share a plane with it.
    markerPoint.y += kGizSwitchMarkerLift;
}

// Shows the first handle at position 0 and the second at every other position. Call it after each
// change of currentPosition, and after the set as a whole has been shown, or the wrong handle may
// be visible. It does nothing unless the builder piece has the multi-position flag and the set
// holds both handles.
void GizSwitch::UpdateHandles() {
    const auto* piece = static_cast<const BuilderPieceNode*>(
        BuilderEditor_FindPieceForGizmo(nullptr, Gizmo_GetWorld(this), this));
    if (!animSet || !piece || !(piece->flags & kGizSwitchMultiPiece))
        return;
    ZuboSpecial* a = GameAnimSet_FindByName(animSet, "MultiSwich_Handle");
    ZuboSpecial* b = GameAnimSet_FindByName(animSet, "MultiSwich_HandleB");
    if (!a || !b)
        return;
    if (a->sceneObject)
        a->sceneObject->SetVisible(currentPosition == 0 ? 1 : 0);
    if (b->sceneObject)
        b->sceneObject->SetVisible(currentPosition == 0 ? 0 : 1);
}

// Only the step into the moving state from a different one has effects: it restarts the set and
// plays the pull sound. Setting moving again while moving does not restart anything, and code that
// assigns state directly skips these effects.
void GizSwitch::SetState(int16_t newState) {
    const int16_t old = state;
    state = newState;
    if (newState != kGizSwitchMoving || old == kGizSwitchMoving)
        return;
    if (animSet) {
        GameAnimSet_SnapToStart(animSet);
        // With a stop time the pull plays the set just that far, and PostUpdate starts the rest
        // when the hold ends. With 0 the whole animation belongs to the pull.
        if (stopTime > 0.0f)
            GameAnimSet_PlayTo(animSet, stopTime, speed, speed);
        else
            GameAnimSet_Play(animSet, speed, 0);
        GameAnimSet_UpdateProgress(animSet);
        GameAnimSet_Activate(animSet);
    }
    GizSwitch_playSample(pullSound, &position);
    // The pull's record for whoever checks the running game from outside
    // (with the camera records).
    if (GameCam_RecordsOn()) {
        char line[96];
        // The precision bounds the read to the name's own size, so a name that fills its buffer
        // without a terminating zero is not read past its end.
        std::snprintf(line, sizeof line, "switch: %.*s pulled\n", int(kGizmoNameSize), name);
        QoDebugPrint(line);
    }
}

// The pulled flag alone is not enough: it stays set while the switch returns, but the outputs must
// drop as soon as the return begins, hence the test of the state.
bool GizSwitch::IsDown() const {
    return Shown() && (switchFlags & kGizSwitchPulled) &&
           ((switchFlags & kGizSwitchUsedUp) || state == kGizSwitchDown ||
            state == kGizSwitchHolding);
}

// Three fixed outputs, plus one per position from two positions on: 1 position gives 3 outputs, 4
// positions give 7.
int GizSwitch::GetOutputCount() { return positionCount < 2 ? 3 : positionCount + 3; }

// From index 3 on the outputs tell the current position, whether or not the switch is down: at
// currentPosition 2 only index 5 gives 1. force skips the active and visible test here, but IsDown
// still asks for a visible switch.
int GizSwitch::GetOutput(int index, int force) {
    if (!((Active() && Shown()) || force) || index < 0)
        return 0;
    if (index >= 3)
        return index == currentPosition + 3 ? 1 : 0;
    if (index == 1 && !(switchFlags & kGizSwitchPulledGoodie))
        return 0;
    if (index == 2 && !(switchFlags & kGizSwitchPulledBaddie))
        return 0;
    return IsDown() ? 1 : 0;
}

// targetPosition counts from 1 and the position outputs begin at 3, so target 1 gives output 3 and
// target 3 gives output 5. A target of 0 means the plain down output.
int GizSwitch::GetDoneOutput() { return targetPosition ? targetPosition + 2 : 0; }

const char* GizSwitch::GetOutputName(int index) {
    // Shared by all calls: the next numbered name overwrites the last one, so a caller that keeps
    // a name must copy it. Index 3 reads "Output 1".
    static char s_name[24];
    switch (index) {
        case 0:
            return "Down";
        case 1:
            return "Down (Goodie)";
        case 2:
            return "Down (Baddie)";
        default:
            if (index < 3)
                return nullptr;
            std::snprintf(s_name, sizeof s_name, "Output %d", index - 2);
            return s_name;
    }
}

int GizSwitch::SetFinished(int finished, int testFlags) {
    // Bit 0 only asks whether the call would change anything. Finished means inactive here, so an
    // active switch answers yes to finished 1 and no to finished 0, and no flag is touched.
    if (testFlags & 1)
        return Active() ? finished : !finished;
    flags = uint16_t(finished ? flags & ~kGizmoActive : flags | kGizmoActive);
    return 1;
}

void GizSwitch::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    GameAnimSet_SetVisible(animSet, on);
    if (on)
        UpdateHandles();
}

// The order matters: the centre is measured from the objects, so they must be at their start
// first, and the marker is placed from the centre.
void GizSwitch::Init(WorldInfo*) {
    // Ready: the objects rest at their start (a looping scene animation of
    // theirs does not run on by itself).
    GameAnimSet_SnapToStart(animSet);
    RefreshCentre();
    UpdateMarker();
    flags |= kGizmoVisible | kGizmoActive;
    switchFlags = uint16_t(switchFlags & ~kGizSwitchUsedUp);
    // Turns the start position from 1-based to 0-based: 3 becomes 2. One outside the range falls
    // back to the first, so 5 on a switch with 4 positions becomes 4 and then 0.
    currentPosition = startPosition ? uint8_t(startPosition - 1) : 0;
    if (currentPosition >= positionCount)
        currentPosition = 0;
    UpdateHandles();
    switchFlags = uint16_t(switchFlags &
                           ~(kGizSwitchPulled | kGizSwitchPulledGoodie | kGizSwitchPulledBaddie));
    holdTimer = 0.0f;
    state = kGizSwitchReady;
}

// Reads one record and returns 0 when it is damaged. Versions below 2 carry the name and position
// here, below 3 one more string at the end, below 4 the position count as a 16-bit value without a
// target, and from 5 on there is a start position. A field read in the wrong version shifts
// everything after it.
int GizSwitch::LoadData(WorldInfo* world, int version) {
    // Reads past the end of the section fail the record.
    const int64_t pastEnd = BinFileBytesPastEnd();
    char text[128];
    if (version < 2) {
        if (!GizSwitch_readString(name, kGizmoNameSize))
            return 0;
        BinFileReadVec(&position);
    }
    angleY = BinFileReadUShort();
    if (!animSet)
        animSet = GameAnimSet_Create(world, kGizSwitchExtraBytes);
    if (GameAnimSet_Load(animSet, world, GizSwitch_readObject, this, nullptr, nullptr) < 0)
        return 0;
    if (!GizSwitch_readString(text, sizeof text))
        return 0;
    if (text[0]) {
        const int32_t anim = CharAnim_FindIdByName(text);
        // An unknown name keeps the animation already set, so the switch can still be pulled with
        // the default one.
        if (anim >= 0)
            pullAnim = anim;
    }
    speed = BinFileReadFloat();
    markerDistance = BinFileReadFloat();
    stopTime = BinFileReadFloat();
    holdTime = BinFileReadFloat();
    if (version < 4) {
        // Only the low byte is kept, since the count is a byte in memory: a stored 260 becomes 4.
        positionCount = uint8_t(BinFileReadUShort() & 0xFF);
    } else {
        positionCount = BinFileReadByte();
        targetPosition = BinFileReadByte();
    }
    if (version >= 5) {
        startPosition = BinFileReadByte();
        // A start of 9 on a switch with 4 positions becomes 4, which Init turns into the last
        // index, 3.
        if (startPosition > positionCount)
            startPosition = positionCount;
    }
    if (!GizSwitch_readString(text, sizeof text))
        return 0;
    pullSound = GizSwitch_sample(text);
    if (!GizSwitch_readString(text, sizeof text))
        return 0;
    returnSound = GizSwitch_sample(text);
    // This is the order of the flag bytes in the section and must match the list in SaveData. Just
    // the lowest bit of each byte counts.
    const uint16_t bits[4] = {kGizSwitchReturns, kGizSwitchWraps, kGizSwitchNoMarker,
                              kGizSwitchOption4};
    for (uint16_t bit : bits)
        switchFlags = uint16_t((BinFileReadByte() & 1) ? switchFlags | bit : switchFlags & ~bit);
    // Read only to get past it; the text is not used.
    if (version < 3 && !GizSwitch_readString(text, sizeof text))
        return 0;
    // The plain number reads are not checked one by one, so this comparison catches them all. It
    // compares with the count taken on entry, not with 0, so that an overrun before this record
    // does not fail this one too.
    return BinFileBytesPastEnd() == pastEnd ? 1 : 0;
}

// At version 5 this writes field for field what LoadData reads. Any new field needs a higher
// section version and a matching branch in both methods.
int GizSwitch::SaveData(GizSaveContext*) {
    const int32_t version = manager ? manager->GetSectionVersion() : kGizSwitchSectionVersion;
    if (version < 2) {
        GizWrite_String(name);
        GizWrite_Vec3(&position);
    }
    GizWrite_UShort(angleY);
    GameAnimSet_Save(animSet, GizSwitch_writeObject, this);
    const char* animName = pullAnim >= 0 ? CharAnimNames_GetName(pullAnim) : nullptr;
    // The table's "?" counts as having no name, so it is not stored as an animation to look up
    // when loading.
    GizWrite_String(animName && std::strcmp(animName, "?") != 0 ? animName : nullptr);
    GizWrite_Float(speed);
    GizWrite_Float(markerDistance);
    GizWrite_Float(stopTime);
    GizWrite_Float(holdTime);
    if (version < 4) {
        GizWrite_UShort(positionCount);
    } else {
        GizWrite_UChar(positionCount);
        GizWrite_UChar(targetPosition);
    }
    if (version > 4)
        GizWrite_UChar(startPosition);
    GizWrite_String(GizSwitch_sampleName(pullSound));
    GizWrite_String(GizSwitch_sampleName(returnSound));
    for (uint16_t bit : {kGizSwitchReturns, kGizSwitchWraps, kGizSwitchNoMarker, kGizSwitchOption4})
        GizWrite_UChar((switchFlags & bit) ? 1 : 0);
    return 1;
}

// For a switch made from a template: its objects are moved from the template's centre, or the
// template's position when it has no centre, to this switch's own position and yaw. The centre is
// measured again afterwards because the objects it comes from have moved.
void GizSwitch::UpdatePlacement() {
    GizmoBase* root = GetRootTemplate();
    if (!root || !animSet)
        return;
    QoVec pivot = root->position;
    if (GizSwitch* t = GizSwitch_From(root); t && t->animSet) {
        QoVec c;
        if (GameAnimSet_GetCentre(t->animSet, &c, 1, 1, 1, 16))
            pivot = c;
    }
    GameAnimSet_MoveInstances(animSet, &pivot, &position, angleY);
    RefreshCentre();
}

// ---------------------------------------------------------------------------
// The manager

GizSwitchManager* GizSwitch_GetManager(const WorldInfo* world) {
    // The kind index is negative until GizSwitch_Describe has run, so callers must expect null and
    // test for it.
    if (!world || !world->gizmos || GizKind_Switch < 0)
        return nullptr;
    return dynamic_cast<GizSwitchManager*>(Gizmos_GetManager(world->gizmos, GizKind_Switch));
}

int GizSwitchManager::GetSectionVersion() { return kGizSwitchSectionVersion; }

GizmoBase* GizSwitchManager::CreateGizmo(WorldInfo* w, const QoVec*, uint16_t) {
    auto* s = new GizSwitch;
    if (!s)
        return nullptr;
    s->SetDefaults();
    s->animSet = GameAnimSet_Create(w, kGizSwitchExtraBytes);
    return s;
}

// Adds a switch, then copies the source's objects and settings. What happened to the source in
// play, its state, hold timer and current position, is not copied. The centre is measured after
// the objects have been copied, since it depends on them.
GizmoBase* GizSwitchManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* position,
                                        uint16_t, uint16_t yaw, uint16_t, void*) {
    GizSwitch* from = GizSwitch_From(source);
    if (!w || !from)
        return nullptr;
    GizSwitch* s = GizSwitch_From(AddGizmo(w, position, yaw, 0));
    if (!s)
        return nullptr;
    if (s->animSet && from->animSet)
        GameAnimSet_Copy(from->animSet, s->animSet, GameAnimSys_Of(w));
    s->RefreshCentre();
    // Takes just the bits in kGizSwitchFileFlags from the source and keeps the new switch's own
    // values for the others.
    s->switchFlags = uint16_t((s->switchFlags & ~kGizSwitchFileFlags) |
                              (from->switchFlags & kGizSwitchFileFlags));
    s->pullAnim = from->pullAnim;
    s->markerDistance = from->markerDistance;
    s->speed = from->speed;
    s->stopTime = from->stopTime;
    s->holdTime = from->holdTime;
    s->positionCount = from->positionCount;
    s->targetPosition = from->targetPosition;
    s->startPosition = from->startPosition;
    s->pullSound = from->pullSound;
    s->returnSound = from->returnSound;
    return s;
}

// Runs each switch's states after its attachment has moved it, so the marker is placed from the
// new position. A hidden, inactive or used-up switch skips the state step: a hold timer stands
// still while the switch is hidden and goes on from there when it is shown.
void GizSwitchManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizSwitch* s = GizSwitch_From(g);
        if (!s)
            continue;
        if (s->Shown() && s->IsAttachmentActive()) {
            QoMtx m;
            QoMtxSetRotY(&m, s->angleY);
            s->ApplyAttachment(&m, &s->position, 0);
        }
        s->UpdateMarker();
        GameAnimSet* set = s->animSet;
        const bool live = s->Active() && s->Shown() && !(s->switchFlags & kGizSwitchUsedUp);
        if (set && live) {
            switch (s->state) {
                case kGizSwitchMoving:
                    GameAnimSet_UpdateProgress(set);
                    if (!GameAnimSet_IsPlaying(set)) {
                        // The switch counts as pulled only when its movement has ended, not when
                        // the character lets go. Without the returns flag it stays down and
                        // therefore taken.
                        s->switchFlags |= kGizSwitchPulled;
                        if (s->switchFlags & kGizSwitchReturns) {
                            s->state = kGizSwitchHolding;
                            s->holdTimer = s->holdTime;
                        } else {
                            s->state = kGizSwitchDown;
                        }
                    }
                    break;
                case kGizSwitchHolding:
                    s->holdTimer -= dt;
                    if (s->holdTimer <= 0.0f) {
                        s->state = kGizSwitchReturning;
                        // With a stop time the rest of the animation plays now. Without one the
                        // set has already finished, so the returning case finds it at rest on the
                        // next update and puts it back at its start at once.
                        if (s->stopTime > 0.0f) {
                            GameAnimSet_Play(set, s->speed, 0);
                            GameAnimSet_UpdateProgress(set);
                            GameAnimSet_Activate(set);
                        }
                        GizSwitch_playSample(s->returnSound, &s->position);
                    }
                    break;
                case kGizSwitchReturning:
                    if (!GameAnimSet_IsPlaying(set)) {
                        GameAnimSet_SnapToStart(set);
                        GameAnimSet_UpdateProgress(set);
                        // Clearing the in-use flag together with the pulled ones frees the switch
                        // for the next character and ends the goodie and baddie outputs.
                        s->switchFlags = uint16_t(
                            s->switchFlags & ~(kGizSwitchInUse | kGizSwitchPulled |
                                               kGizSwitchPulledGoodie | kGizSwitchPulledBaddie));
                        s->state = kGizSwitchReady;
                        if (s->positionCount > 1) {
                            // Each full pull and return moves on by one position. With 3 positions
                            // it goes 0, 1, 2, and the next step reaches 3, which either wraps to
                            // 0 or ends the switch.
                            ++s->currentPosition;
                            if (s->currentPosition >= s->positionCount) {
                                if (s->switchFlags & kGizSwitchWraps) {
                                    s->currentPosition = 0;
                                } else {
                                    s->state = kGizSwitchDown;
                                    s->switchFlags |= kGizSwitchUsedUp;
                                }
                            }
                            s->UpdateHandles();
                        }
                    }
                    break;
                default:
                    break;
            }
        }
        // Tests the flags as the state step has just left them, so the marker starts to come back
        // in the same update that frees the switch.
        if (live) {
            const bool busy = (s->switchFlags & (kGizSwitchInUse | kGizSwitchPulled)) != 0;
            s->markerFade = SeekValue(s->markerFade, busy ? 0.0f : 1.0f, kGizSwitchFadeRate * dt);
        }
    }
}

void GizSwitchManager::Draw(WorldInfo* w, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizSwitch* s = GizSwitch_From(g);
        if (!s)
            continue;
        if (s->IsAttachmentActive() && s->animSet) {
            QoMtx m;
            QoMtxSetRotY(&m, s->angleY);
            QoVec placed;
            s->ApplyAttachment(&m, &placed, 0);
            // The objects are moved relative to the centre, so it has to be measured again
            // straight away; otherwise the next frame would move them from an outdated point.
            GameAnimSet_MoveInstancesByMatrix(s->animSet, &s->centre, &m);
            s->RefreshCentre();
        }
        if (s->Shown() && s->Active() &&
            !(s->switchFlags & (kGizSwitchNoMarker | kGizSwitchUsedUp)) && s->markerFade > 0.0f)
            DrawPulsingMarkers(w, &s->markerPoint, s->markerAngleX, s->markerAngleZ, s->markerFade,
                               1.0f, -1, -1);
    }
}

int GizSwitchManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* at, int ax, int ay, int az,
                                 float scale, int colour, int, float) {
    GizSwitch* s = GizSwitch_From(gizmo);
    if (!s || !s->animSet || !at)
        return 0;
    QoVec from = s->position;
    QoVec c;
    if (GameAnimSet_GetCentre(s->animSet, &c, 1, 1, 1, 16))
        from = c;
    // The top byte of the colour is scaled to 0 to 1, so 0x80 gives about 0.5. The unsigned cast
    // keeps a top byte of 0x80 or more from shifting down as a negative number.
    return GameAnimSet_DrawTransformed(s->animSet, &from, at, ax, ay, az, scale, 1,
                                       float(uint32_t(colour) >> 24) / 255.0f)
               ? 1
               : 0;
}

void GizSwitchManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (const GizSwitch* s = GizSwitch_From(g))
            for (int16_t id : {s->pullSound, s->returnSound})
                if (id != -1)
                    IdList_AddUnique(list, count, max, id);
}

// Given a character, it looks at free switches only and measures to their markers, where the
// character has to stand. Without one, every switch counts and the distance is to its position.
// With no match or a null point the result is null and the squared distance 1e9, so a plain reach
// test fails as well. On a tie the earlier one in the list wins.
GizSwitch* GizSwitchManager::FindNearest(const QoVec* point, const GameObject* character,
                                         float* outDistSq) {
    float best = kGizSwitchNoDistance;
    GizSwitch* found = nullptr;
    for (GizmoBase* g = point ? gizmos.Head() : nullptr; g; g = g->Next()) {
        GizSwitch* s = GizSwitch_From(g);
        if (!s || (character && !GizSwitch_free(s)))
            continue;
        const QoVec& to = character ? s->markerPoint : s->position;
        const float dx = to.x - point->x, dy = to.y - point->y, dz = to.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
            best = d;
            found = s;
        }
    }
    if (outDistSq)
        *outDistSq = best;
    return found;
}

// ---- Progress ----

void GizSwitch_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoProgress_SetLeadingOnes(record, 2);
    // 255 marks a position that was not stored: it is above the position count of a switch with
    // fewer than 255 positions, so RestoreProgress leaves the start position from Init in place.
    if (GizmoProgressItem* item = record->Item(3))
        item->FillBytes(255);
}

void* GizSwitchManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    if (n <= 0)
        return nullptr;
    GizmoProgress* record = GizmoProgress_CreateWithByteArray(kGizSwitchProgressItems, n);
    GizSwitch_ResetProgress(nullptr, record);
    return record;
}

void GizSwitchManager::StoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // Reset first, so an entry the loop skips keeps the defaults and not values from an earlier
    // store.
    GizSwitch_ResetProgress(w, record);
    int32_t i = 0;
    // The index also advances over skipped entries, in the same way as in RestoreProgress, so both
    // find the same slot as long as the list keeps its order.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizSwitch* s = GizSwitch_From(g);
        if (!s)
            continue;
        const int32_t bits[3] = {s->Active(), s->Shown(),
                                 (s->switchFlags & kGizSwitchPulled) ? 1 : 0};
        for (int32_t k = 0; k < 3; ++k)
            if (GizmoProgressItem* item = record->Item(k))
                item->SetBit(i, bits[k]);
        if (GizmoProgressItem* item = record->Item(3))
            item->SetByte(i, s->currentPosition);
    }
}

void GizSwitchManager::RestoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizSwitch* s = GizSwitch_From(g);
        if (!s)
            continue;
        // Init does not clear the in-use flag, so it is done here. A character still pulling this
        // switch sees the flag gone on its next update and leaves the context.
        s->switchFlags = uint16_t(s->switchFlags & ~(kGizSwitchInUse | kGizSwitchUsedUp));
        s->Init(w);
        // Without a record the switch simply keeps the fresh state from Init. The stored bits have
        // to be applied after Init, because it sets active and visible and clears pulled.
        if (!record)
            continue;
        if (GizmoProgressItem* item = record->Item(0))
            s->flags =
                uint16_t(item->GetBit(i) ? s->flags | kGizmoActive : s->flags & ~kGizmoActive);
        if (GizmoProgressItem* item = record->Item(1))
            s->flags =
                uint16_t(item->GetBit(i) ? s->flags | kGizmoVisible : s->flags & ~kGizmoVisible);
        if (GizmoProgressItem* item = record->Item(2))
            s->switchFlags = uint16_t(item->GetBit(i) ? s->switchFlags | kGizSwitchPulled
                                                      : s->switchFlags & ~kGizSwitchPulled);
        if (GizmoProgressItem* item = record->Item(3)) {
            const int32_t p = item->GetByte(i);
            // Equal is allowed on purpose: a switch that went past its last position without
            // wrapping stores the count itself, 3 for positions 0 to 2.
            if (p <= s->positionCount) {
                s->currentPosition = uint8_t(p);
                s->UpdateHandles();
            }
        }
    }
}

// ---- The kind ----

GizmoManager* GizSwitch_CreateManager(WorldInfo* world) {
    if (GizKind_Switch < 0 || GizKind_Switch >= kGizTypeMaxKinds)
        return nullptr;
    return new GizSwitchManager(world, uint16_t(GizKind_Switch));
}

void GizSwitch_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizSwitch";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizSwitch_CreateManager;
    desc->callbacks.progressDefaults = GizSwitch_ResetProgress;
    desc->callbacks.flags = 0x41C0;
    // The other functions find the manager through this index, and GizSwitch_CreateManager returns
    // null until it is set.
    GizKind_Switch = kind;
}

// Goes by the state and not by the in-use flag, so it gives 0 again once the switch is held or
// down, although the flag is still set then.
int32_t GizSwitch_IsInUse(const GizSwitch* s) {
    return s && s->Shown() && (s->state == kGizSwitchInUseState || s->state == kGizSwitchMoving)
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------
// The character side

namespace {

bool GizSwitch_inState(const GameObject* ch) {
    return CharContextId_GizSwitch >= 0 && leap::In(ch, CharContextId_GizSwitch);
}

// The state's gizmo as a switch.
GizSwitch* GizSwitch_ofState(const GameObject* ch) {
    return GizSwitch_From(static_cast<GizmoBase*>(ch->ctx.ctxObject));
}

// Works in two stages split by ctxHit. Before the hit it waits for the animation to reach the hit
// point and then sets the switch moving; after it, it waits for the pull to end. ctxTimer is not
// reset between them, so with a hit at 0.5 and a duration of 1.0 the character leaves at 1.0 and
// not at 1.5.
void GizSwitch_pulling(GameObject* ch, GizSwitch* s, float dt) {
    if (ch->ctx.ctxHit) {
        ch->ctx.ctxTimer += dt;
        if (ch->ctx.ctxDuration <= ch->ctx.ctxTimer) {
            leap::Leave(ch);
            // The side is recorded only when the character has finished its pull, so the goodie or
            // baddie output can come on later than the plain one. A neutral character sets
            // neither.
            if (ch->modeFlags & kModeFlagBaddie)
                s->switchFlags |= kGizSwitchPulledBaddie;
            else if (!(ch->modeFlags & kModeFlagNeutral))
                s->switchFlags |= kGizSwitchPulledGoodie;
        }
        return;
    }
    // Grows to 1 over a second and makes StateControl draw the character in more strongly. It goes
    // back to 0 at the hit.
    if (s->state == kGizSwitchInUseState)
        ch->ctx.ctxTimer2 = std::fmin(ch->ctx.ctxTimer2 + dt, 1.0f);
    ch->ctx.ctxTimer += dt;
    float reached = ch->ctx.ctxTimer;
    // While the pull animation is available its current frame is compared with the hit point;
    // otherwise the elapsed time is. With no frame to read, the test is left for the next update.
    if (leap::Has(ch, ch->ctx.ctxAnim)) {
        const float* frame = CharAnimPlayer_GetFramePtr(&ch->anim, ch->ctx.ctxAnim, 1, 0);
        if (!frame)
            return;
        reached = *frame;
    }
    if (ch->ctx.ctxCountdown <= reached) {
        ch->ctx.ctxHit = 1;
        s->SetState(kGizSwitchMoving);
        ch->ctx.ctxTimer2 = 0.0f;
    }
}

// Starts the pull of switch s.
void GizSwitch_start(GameObject* ch, GizSwitch* s) {
    leap::Enter(ch, CharContextId_GizSwitch);
    ch->ctx.ctxObject = s;
    ch->ctx.ctxAnim = int16_t(s->pullAnim);
    ch->ctx.ctxTimer = ch->ctx.ctxTimer2 = 0.0f;
    float hit = 0.0f, duration = 0.0f;
    if (leap::Has(ch, s->pullAnim)) {
        hit = CharAnim_GetKeyFrame(ch->model, s->pullAnim, 0);
        duration = CharAnim_GetDuration(ch->typeIndex, s->pullAnim, 0.0f, 0.0f, 1);
    }
    // Fallbacks for a character without the animation or without a usable key frame, so the pull
    // still reaches its hit and its end.
    ch->ctx.ctxCountdown = hit > 0.0f ? hit : 0.5f;
    ch->ctx.ctxDuration = duration > 0.0f ? duration : 1.0f;
    ch->ctx.ctxHit = 0;
    // The marker lies half a turn round from angleY, so a character standing on it with this
    // heading looks towards the switch.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = s->angleY;
    // From here on other characters' searches pass this switch by. The state is assigned directly
    // because the set must not move before the hit.
    s->switchFlags |= kGizSwitchInUse;
    s->state = kGizSwitchInUseState;
    if (leap::IsPlayer(ch))
        Hint_Show(kGizSwitchHint);
}

}  // namespace

// Carries on a pull that is under way, or else looks for a switch to start one. The early returns
// keep out characters that are editing, in the air, in a scripted animation or purchase, or, for
// those not played, without the pull action.
void GizSwitch_UpdateCharacter(WorldInfo* world, GameObject* ch) {
    if (!ch)
        return;
    const float dt = GameFrameTime;
    if (GizSwitch_inState(ch)) {
        GizSwitch* s = GizSwitch_ofState(ch);
        // The reservation can end from the switch's side, when its return finishes or progress is
        // restored, so it is checked before each step.
        if (!s || !(s->switchFlags & kGizSwitchInUse)) {
            leap::Leave(ch);
            return;
        }
        GizSwitch_pulling(ch, s, dt);
        return;
    }
    if (Builder_IsEditing(ch) || !ch->onGround)
        return;
    for (int32_t id : {CharContextId_AIScriptAnimation, CharContextId_Purchase})
        if (id >= 0 && leap::In(ch, id))
            return;
    const bool waiting =
        CharContextId_GizSwitch >= 0 && Char_IsWaitingFor(ch, CharContextId_GizSwitch);
    const bool player = leap::IsPlayer(ch);
    const bool aiUse = !player && ch->aiActionKind == kGizSwitchAIPull;
    if (!(Char_InHoldingState(ch) || waiting) || !(player || aiUse))
        return;
    GizSwitch* s = nullptr;
    GizSwitchManager* m = GizSwitch_GetManager(world);
    if (m && Char_IsNotBusy(ch, 0)) {
        float d = 0.0f;
        s = m->FindNearest(&ch->pos, ch, &d);
        // The reach grows with the character: a radius of 0.2 gives 0.45, compared as 0.2025 with
        // the squared distance.
        const float reach = ch->radius + 0.25f;
        if (s && d < reach * reach)
            Character_SetInteractTarget(ch, s, kGizSwitchInteractKind);
        else if (player)
            s = nullptr;
    }
    // A player pulls the switch held as the interaction target and not simply the nearest one. A
    // target that has been taken in the meantime is cleared, so it cannot be pulled.
    if (player) {
        GizSwitch* shown = ch->interactionKind == kGizSwitchInteractKind
                               ? GizSwitch_From(static_cast<GizmoBase*>(ch->interaction))
                               : nullptr;
        const InteractTargetKind* row = InteractTargetKind_Row(ch->interactionKind);
        if (shown && row && row->targetType == kGizSwitchTargetType && GizSwitch_free(shown)) {
            s = shown;
        } else {
            s = nullptr;
            if (ch->interactionKind == kGizSwitchInteractKind)
                Character_ClearInteractTarget(ch);
        }
    }
    // A waiting character needs no button press, but it gives up when its timer runs out before a
    // switch is found.
    if (waiting) {
        ch->ctx.ctxTimer -= dt;
        if (ch->ctx.ctxTimer <= 0.0f) {
            leap::Leave(ch);
            ch->ctx.ctxObject = nullptr;
            return;
        }
    }
    if (s && ((leap::Pressed(ch) & kPadInputCarry) || waiting))
        GizSwitch_start(ch, s);
}

int32_t GizSwitch_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 1;
    GizSwitch* s = GizSwitch_ofState(ch);
    if (s && !(ch->modeFlags & kModeFlagHeadingLocked)) {
        // The pull towards the marker rises from 5 to 15 as ctxTimer2 goes from 0 to 1: at 0.2
        // away the wanted speed goes from 1 to 3. It shrinks with the distance, so the character
        // settles on the marker. Height is left alone.
        const float k = 10.0f * ch->ctx.ctxTimer2 + 5.0f;
        ch->wantedVel.x = (s->markerPoint.x - ch->pos.x) * k;
        ch->wantedVel.z = (s->markerPoint.z - ch->pos.z) * k;
    }
    return 1;
}

// Gives 1 as soon as some player is within reach of a free switch's marker, measured in the
// current world.
int32_t GizSwitch_HintTest(HintRecord*) {
    GizSwitchManager* m = GizSwitch_GetManager(WorldInfo_Current);
    if (!m)
        return 0;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        const GizSwitch* s = GizSwitch_From(g);
        if (!s || !GizSwitch_free(s))
            continue;
        float d = 0.0f;
        if (Players_FindWithin(&s->markerPoint, kGizSwitchHintReachSq, &d))
            return 1;
    }
    return 0;
}

// Breaks off a pull from outside. The switch is released before the context is left, because
// ctxObject is the link to it.
void GizSwitch_ReleaseCharacter(GameObject* ch) {
    if (!ch || !GizSwitch_inState(ch))
        return;
    if (GizSwitch* s = GizSwitch_ofState(ch)) {
        s->switchFlags = uint16_t(s->switchFlags & ~kGizSwitchInUse);
        // Only a switch that has not begun to move goes back to ready; one already moving finishes
        // its course in PostUpdate.
        if (s->state == kGizSwitchInUseState)
            s->state = kGizSwitchReady;
    }
    ch->ctx.ctxObject = nullptr;
    leap::Leave(ch);
}
