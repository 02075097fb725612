#include "game/characters/RemoteControl.h"

#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "game/ai/AIGameHooks.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/TechnoGizmoSeams.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/hud/HintSystem.h"
#include "game/maths/gamemaths.h"

#include <cmath>

constinit int32_t TechnoLink_BackwardsHint = 37;
constinit float TechnoLink_Eased[2] = {};

namespace {

// Seconds the camera takes to blend back when a link ends.
constexpr float kTechnoLinkBlendBack = 0.75f;
// Most change of an eased drive per second: while a drive input is given,
// and while it is not.
constexpr float kTechnoLinkEaseActive = 3.0f;
constexpr float kTechnoLinkEaseRest = 2.0f;
// How fast a walking operator is pulled to its stand point (per second).
constexpr float kTechnoLinkPull = 5.0f;

// A controller value within -1 to 1; not a number counts as 0.
float TechnoLink_axis(float v) {
    if (std::isnan(v))
        return 0.0f;
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// The frame time within 0 to the longest frame step.
float TechnoLink_frameTime() {
    const float dt = GameFrameTime;
    if (!(dt > 0.0f))
        return 0.0f;
    return GameMaxFrameStep > 0.0f && dt > GameMaxFrameStep ? GameMaxFrameStep : dt;
}

// The gizmo the character operates: in the Techno state with a gizmo in its
// state block; null otherwise.
TechnoGizmo* TechnoLink_operated(GameObject* c) {
    if (!c || c->ctx.contextId != kCharStateTechno)
        return nullptr;
    return TechnoLink_Block(c)->gizmo;
}

const PadInput* TechnoLink_pad(const GameObject* c) {
    return c ? static_cast<const PadInput*>(c->control) : nullptr;
}

// Input mode 0: the carry button alone drives forward and the action button
// alone backward (with the hint, unless negative values are off); with
// neither, a refusing target of a one-shot link drives backward and marks
// the refusal.
float TechnoLink_buttons(TechnoGizmo* g, const PadInput* pad) {
    const uint32_t held = pad ? pad->held : 0u;
    const bool carry = (held & kPadInputCarry) != 0;
    const bool action = (held & kPadInputAction) != 0;
    if (carry && !action)
        return 1.0f;
    if (action && !carry) {
        if (!(g->linkFlags & kTechnoLinkNoNegative))
            Hint_Show(TechnoLink_BackwardsHint);
        return -1.0f;
    }
    if ((g->linkFlags & kTechnoLinkOneShot) && TechnoGizmo_TargetRefuses(g)) {
        g->resultFlags |= kTechnoResultRefused;
        return -1.0f;
    }
    return 0.0f;
}

// Input mode 2: the buttons when the type says so, else the analog value
// (0 against a refusing target drives backward and marks the refusal);
// negated for inverted controls.
float TechnoLink_analog(TechnoGizmo* g, const GameObject* op, const PadInput* pad) {
    float v;
    if (g->type && (g->type->flags & kTechnoTypeButtonDrive)) {
        v = TechnoLink_buttons(g, pad);
    } else {
        v = pad ? TechnoLink_axis(pad->analog) : 0.0f;
        if (v == 0.0f && TechnoGizmo_TargetRefuses(g)) {
            g->resultFlags |= kTechnoResultRefused;
            v = -1.0f;
        }
    }
    return op && op->controlsInverted ? -v : v;
}

// The drive value the operator's controller gives by the input mode.
float TechnoLink_input(TechnoGizmo* g, const GameObject* op) {
    const PadInput* pad = TechnoLink_pad(op);
    switch (g->inputMode) {
        case 0:
            return TechnoLink_buttons(g, pad);
        case 1:
            return pad && (pad->held & kPadInputFourth) ? 1.0f : 0.0f;
        case 2:
            return TechnoLink_analog(g, op, pad);
        case 3:
            return pad ? TechnoLink_axis(pad->stickY) : 0.0f;
        case 4:
            return pad ? TechnoLink_axis(pad->stickX) : 0.0f;
        default:
            return 0.0f;
    }
}

// The target of one kind by the name; null when there is none.
void* TechnoTarget_lookup(WorldInfo* level, TechnoGizmo* g, uint8_t kind, const char* name) {
    switch (kind) {
        case kTechnoTargetCharacter:
            return AISys_FindCharByName(level ? level->aiSys : nullptr, name);
        case kTechnoTargetGizmo:
            return level ? Gizmos_FindByName(level->gizmos, -1, name) : nullptr;
        case kTechnoTargetSpecial:
            if (level && QoSpecialFind(level->levelScene, &g->targetSpecial, name))
                return &g->targetSpecial;
            g->targetSpecial = {};
            return nullptr;
        default:
            return nullptr;
    }
}

// Ends the link: the target runs on to its end, the operator leaves the
// state, the camera blends back, a one-shot link goes inactive.
void TechnoLink_finish(TechnoGizmo* g, GameObject* op, GIZMO* target) {
    g->drive = 1.0f;
    TechnoGizmo_SetDrive(target, 1.0f);
    if (op) {
        op->ctx.contextId = kCharStateNone;
        CharAnimCtrl_Reset(&op->stateBlock, kCharStateNone);
    }
    if (g->blendTime > 0.0f)
        GameCam_BlendFromCurrent(nullptr, kTechnoLinkBlendBack, 0.0f, 0);
    if (g->linkFlags & kTechnoLinkOneShot)
        g->runFlags &= uint8_t(~kTechnoRunActive);
}

}  // namespace

TechnoStateBlock* TechnoLink_Block(GameObject* character) {
    static_assert(sizeof(TechnoStateBlock) <= sizeof(CharAnimCtrl::scratch));
    return character ? reinterpret_cast<TechnoStateBlock*>(character->stateBlock.scratch) : nullptr;
}

void* TechnoTarget_Resolve(WorldInfo* level, TechnoGizmo* gizmo) {
    if (!gizmo)
        return nullptr;
    char name[kTechnoTargetNameSize];
    QoStrNCpy(name, gizmo->targetName, kTechnoTargetNameSize);
    void* found = nullptr;
    if (gizmo->targetKind != kTechnoTargetNone) {
        found = TechnoTarget_lookup(level, gizmo, gizmo->targetKind, name);
        if (!found)
            gizmo->targetKind = kTechnoTargetNone;
    } else if (name[0]) {
        static constexpr uint8_t kOrder[] = {kTechnoTargetCharacter, kTechnoTargetGizmo,
                                             kTechnoTargetSpecial};
        for (const uint8_t kind : kOrder) {
            found = TechnoTarget_lookup(level, gizmo, kind, name);
            if (found) {
                gizmo->targetKind = kind;
                break;
            }
        }
    }
    gizmo->target = found;
    return found;
}

float TechnoLink_Drive(TechnoGizmo* gizmo, GameObject* operatorChar) {
    if (!gizmo)
        return 0.0f;
    GameObject* op = operatorChar;
    float v;
    if (op && !(op->charFlags & kCharFlagPlayerControlled) &&
        op->ctx.contextId == kCharStateTechno && TechnoLink_Block(op)->aiDrive)
        v = 1.0f;
    else
        v = TechnoLink_input(gizmo, op);
    if ((gizmo->linkFlags & kTechnoLinkNoNegative) && v < 0.0f)
        v = 0.0f;
    gizmo->drive = v;

    if (!TechnoTarget_Resolve(WorldInfo_Current, gizmo) || gizmo->targetKind != kTechnoTargetGizmo)
        return v;
    GIZMO* target = static_cast<GIZMO*>(gizmo->target);
    // Looked up each time: the registry is built per game and may be rebuilt.
    if (target->kindIndex != GizmoTypes_FindByName(kGizmoObstacleTypeName))
        return v;
    if (gizmo->inputMode == 2 && op && (op->playerIndex == 0 || op->playerIndex == 1)) {
        float& eased = TechnoLink_Eased[op->playerIndex];
        const float rate = v != 0.0f ? kTechnoLinkEaseActive : kTechnoLinkEaseRest;
        eased = SeekValue(eased, v, rate * TechnoLink_frameTime());
        v = eased;
        gizmo->drive = v;
    }
    TechnoGizmo_SetDrive(target, v);
    const bool oneShot = (gizmo->linkFlags & kTechnoLinkOneShot) != 0;
    if (TechnoGizmo_TargetDone(target) && (oneShot || !TechnoGizmo_TargetFinalMode(target))) {
        TechnoLink_finish(gizmo, op, target);
        v = 1.0f;
    }
    return v;
}

int32_t TechnoLink_FindOperator(const QoHSpecial* special, PadInput** controller,
                                GameObject** character) {
    if (controller)
        *controller = nullptr;
    if (character)
        *character = nullptr;
    if (!special)
        return 0;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        GameObject* c = Player_GetCharacter(slot);
        const TechnoGizmo* g = TechnoLink_operated(c);
        if (!g || g->targetKind != kTechnoTargetSpecial)
            continue;
        const QoHSpecial& h = g->targetSpecial;
        const bool sameHandle = h.entry && QoSpecialSameHandle(&h, special);
        if (!sameHandle && g->target != special)
            continue;
        if (controller)
            *controller = static_cast<PadInput*>(c->control);
        if (character)
            *character = c;
        return 1;
    }
    return 0;
}

GameObject* TechnoLink_GetOperator(const TechnoGizmo* gizmo) {
    if (!gizmo)
        return nullptr;
    GameObject* op = gizmo->operatorChar;
    return TechnoLink_operated(op) == gizmo ? op : nullptr;
}

void TechnoLink_HoldOperator(GameObject* operatorChar) {
    const TechnoGizmo* g = TechnoLink_operated(operatorChar);
    if (!g)
        return;
    GameObject* op = operatorChar;
    if (g->type && (g->type->flags & kTechnoTypeHoldStill)) {
        op->vel = {};
        op->moveVelocity[0] = op->moveVelocity[1] = 0.0f;
        return;
    }
    op->vel.x = (g->standX - op->pos.x) * kTechnoLinkPull;
    op->vel.z = (g->standZ - op->pos.z) * kTechnoLinkPull;
}

uint32_t TechnoType_HasFlag(const TechnoGizmo* gizmo, uint32_t mask) {
    if (!gizmo || !gizmo->type || !TechnoType_FeaturesEnabled)
        return 0;
    return mask & gizmo->type->features;
}

bool Char_TechnoLocked(const GameObject* character) {
    return character && (character->charFlags & kCharFlagTechnoLocked) != 0;
}

void RemoteControlResetForTests() {
    TechnoLink_BackwardsHint = 37;
    TechnoLink_Eased[0] = TechnoLink_Eased[1] = 0.0f;
}
