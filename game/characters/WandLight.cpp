/*
 * Runs a character's wand light frame by frame: the cast, the countdown while lit, the fade
 * afterwards and the making of the dynamic light object. The on bit in objectFlags, wandLightLeft
 * and wandFadeTimer carry the state between frames, and each step of the update reads what the
 * steps before it have just changed. Putting the light out only clears the bit; the light object
 * stays with the character until it is released.
 */
#include "game/characters/WandLight.h"

#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/WandLightSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/WareTote.h"
#include "game/levels/leveldata.h"

#include <algorithm>

constinit int32_t WandLight_Vfx = -1;
constinit uint32_t WandLight_UseButton = kCharSpecialButton;
constinit int32_t WandLight_CarrierType = -1;

namespace {

constexpr float kWlRumble = 0.4f;
constexpr int32_t kWlAICommandUse = 15;
constexpr uint32_t kWlInputOwner = 0x200;
constexpr uint8_t kWlGroundBits = 0x3;
constexpr uint8_t kWlItemInUse = 0x4;
constexpr uint32_t kWlCreateFlags = 4;
constexpr uint32_t kWlTitlesLevel = 0x40000000;  // the level's flag: light kind 1
constexpr int32_t kWlKindTitles = 1;
constexpr int32_t kWlKindNormal = 3;
constexpr int32_t kWlMode = 1;
constexpr int32_t kWlFallOff = 2;

bool WlOn(const GameObject* ch) { return (ch->objectFlags & kWandLightOn) != 0; }

// The held item when it is a wand.
CarriedItem* WlHeldWand(const GameObject* ch) {
    CarriedItem* held = Char_GetHeldItem(ch);
    return held && (Char_GetHeldItemMasks(ch) & kWandLightItemKind) ? held : nullptr;
}

int32_t WlCarriedCount(const GameObject* ch) {
    int32_t n = 0;
    // The count stops one past the pool size, so a list that loops back on itself cannot hang the
    // frame.
    for (const CarriedItem* r = Char_FirstCarried(ch); r && n < kCarriedItemPool + 1; r = r->next)
        ++n;
    return n;
}

bool WlHasActionAnim(const GameObject* ch) { return ch->ctx.ctxAnim >= 0; }

// The states in which the light is not started or stopped and is kept
// down.
bool WlBusyState(const GameObject* ch) {
    const int32_t* const ids[] = {
        &CharContextId_SpecialMoveVictim,
        &CharContextId_SpecialMoveAttacker,
        &CharContextId_Security,
        &CharContextId_HatMachine,
        &CharContextId_StackEm,
        &CharContextId_SpellIt,
        &CharContextId_BuildIt,
        &CharContextId_SuperCarry,
        &CharContextId_Magic,
    };
    for (const int32_t* id : ids)
        if (leap::In(ch, *id))
            return true;
    // Pulling a chain counts as busy only once an anim is chosen, that is, while ctxAnim is not
    // negative.
    return leap::In(ch, CharContextId_PullChain) && WlHasActionAnim(ch);
}

bool WlShooting(const GameObject* ch) {
    return leap::In(ch, CharContextId_Shoot) && WlHasActionAnim(ch);
}

// The use button, pressed (or, with `held`, held too).
bool WlUse(const GameObject* ch, bool held) {
    if (leap::IsPlayer(ch)) {
        const uint32_t buttons = leap::Pressed(ch) | (held ? leap::Held(ch) : 0u);
        return (buttons & WandLight_UseButton) != 0;
    }
    // A character that is not a player can switch the light on but not off: once lit, its answer
    // here is no, and the light ends through the countdown.
    if (WlOn(ch))
        return false;
    return Char_AICommand(ch) == kWlAICommandUse ||
           (WandLight_CarrierType != -1 && ch->typeIndex == WandLight_CarrierType);
}

void WlLight(GameObject* ch) {
    // The fade time is filled while the light comes on, but it does not run until the on bit is
    // cleared, so whoever clears the bit need not start the fade.
    ch->wandFadeTimer = kWandLightFade;
    ch->objectFlags |= kWandLightOn;
    ch->wandLightLeft = kWandLightTime;
    Sfx_Play(kWandLightSound, &ch->centre, 0);
    leap::Rumble(ch, kWlRumble);
}

// Step 3 for a character that may start or stop the light.
void WlStartOrStop(GameObject* ch, CarriedItem* wand) {
    // The wand is marked in use on each pass through here, even when no button is pressed and the
    // method returns below.
    if (wand)
        wand->flags |= kWlItemInUse;
    const int32_t itemAnim = CarriedItem_OwnAnim(wand);
    // The wand is taken out only once every other test has passed.
    if (WlCarriedCount(ch) > 1 || !WlUse(ch, true) ||
        !(Char_GetCapabilityMask(ch) & kWandLightItemKind))
        return;
    // A wand already in hand is enough. Otherwise only a player has one equipped, so other
    // characters must be holding it beforehand.
    const bool holds =
        wand || (leap::IsPlayer(ch) && Char_EquipBestItem(ch, kWandLightItemKind, 0, 0, 0, 0, 1));
    if (!holds || leap::Playing(ch, itemAnim))
        return;
    // A use while lit puts the light out. The fade timer is still full, so the fade begins later
    // in this same update.
    if (WlOn(ch)) {
        ch->objectFlags &= ~kWandLightOn;
        return;
    }
    const int32_t cast = leap::Anim(kWandLightCastAnim);
    // A model without the cast anim, or one already playing the idle anim, skips the cast and
    // lights at once.
    if (leap::Has(ch, cast) && !leap::Playing(ch, leap::Anim(kWandLightIdleAnim)) &&
        !leap::Playing(ch, itemAnim)) {
        leap::Enter(ch, CharContextId_SpellCast);
        ch->ctx.ctxAnim = int16_t(cast);
        // The update counts this down and turns the light on when it reaches zero, so the light
        // appears as the cast ends.
        ch->ctx.ctxTimer = leap::AnimLength(ch, cast);
        ch->wandLightLeft = kWandLightTime;
        // A fade still running from the last light must not end this cast.
        ch->wandFadeTimer = 0.0f;
        return;
    }
    WlLight(ch);
}

}  // namespace

void WandLight_Init() {
    WandLight_Vfx = Vfx_FindByName(kWandLightVfxName);
    QoDynamicLightEditor::Instance()->Register();
}

void WandLight_Update(WorldInfo* world, GameObject* ch) {
    // Models without the idle anim drop out here, before any of the light's fields are touched.
    if (!ch || CharContextId_SpellCast == -1 || !leap::Has(ch, leap::Anim(kWandLightIdleAnim)))
        return;
    const float dt = leap::FrameTime();
    CarriedItem* wand = WlHeldWand(ch);
    bool settled = false;
    // A playing cast shuts out the start-or-stop branch below, so a second press cannot restart it
    // or cancel it.
    if (leap::In(ch, CharContextId_SpellCast) && leap::Playing(ch, ch->ctx.ctxAnim)) {
        ch->ctx.ctxTimer -= dt;
        if (ch->ctx.ctxTimer <= 0.0f) {
            leap::Leave(ch);
            // WlLight refills the time to 30 s, so the value from before the call is saved and put
            // back; only a used-up time falls back to the full one.
            const float left = ch->wandLightLeft;
            WlLight(ch);
            ch->wandLightLeft = left > 0.0f ? left : kWandLightTime;
        }
    } else if (Char_FindNearbyUsable(ch, kWandLightItemKind, 0, 0, 0, 0) &&
               (Char_InputOwnerFlags(ch) & kWlInputOwner) && (ch->onGround & kWlGroundBits) &&
               Char_UseTestHook(ch, kWandLightItemKind)) {
        // Characters that are not players must also have finished drawing or putting away a
        // weapon.
        const bool busy = WlBusyState(ch) || Char_BusyActionWord(ch) ||
                          (!leap::IsPlayer(ch) && (leap::In(ch, CharContextId_WeaponIn) ||
                                                   leap::In(ch, CharContextId_WeaponOut)));
        if (!busy) {
            WlStartOrStop(ch, wand);
            settled = true;
        }
    }
    // Step 4: the light's time runs while the button is not pressed; shooting
    // puts it out, and so does running out of time.
    if (!settled && WlOn(ch) && !WlUse(ch, false)) {
        // The time stops at zero: with 0.02 s left and a frame of 0.03 s it becomes 0, the bit is
        // cleared in this frame and the fade below starts at once.
        ch->wandLightLeft = std::max(0.0f, ch->wandLightLeft - dt);
        if (WlShooting(ch) || ch->wandLightLeft <= 0.0f)
            ch->objectFlags &= ~kWandLightOn;
    }
    // Step 5: the fade after the light went out.
    if (!WlOn(ch) && ch->wandFadeTimer > 0.0f) {
        // The timer is capped before the frame is taken off, so a larger value cannot stretch the
        // fade: 0.6 with a frame of 0.1 leaves 0.5.
        ch->wandFadeTimer = std::min(ch->wandFadeTimer, kWandLightFade) - dt;
        if (ch->wandFadeTimer <= 0.0f) {
            ch->wandFadeTimer = 0.0f;
            ch->wandLookState = -1;
            if (leap::In(ch, CharContextId_SpellCast))
                leap::Leave(ch);
        }
    }
    // Step 6: kept down.
    if (WlOn(ch) && (!wand || (CharType_NoWandLight(ch) && !leap::IsPlayer(ch)) ||
                     WlBusyState(ch) || WlShooting(ch)))
        ch->wandLightLeft = 0.0f;
    // A light kept down above loses its time, not its bit, so it is still attached here; the next
    // countdown that runs finds no time left and puts it out. Being last also gives a light
    // switched on this frame its object in the same frame.
    WandLight_Attach(world, ch);
}

void WandLight_Attach(WorldInfo* world, GameObject* ch) {
    if (!ch || !WlOn(ch) || ch->wandLight)
        return;
    ObjectCreateArgs args{1, world ? world->levelSceneSlot : 0};
    DynamicLightObject* light = DynamicLight_Object(g_edClassRegistry.CreateObject(
        QoDynamicLightEditor::Instance(), nullptr, 0, 0, kWlCreateFlags, nullptr, &args));
    // On failure wandLight stays null, so creation is tried again on the next update while the
    // light is on.
    if (!light)
        return;
    ch->wandLight = light;
    ch->wandLightSlot = -1;
    // The light's kind is its mode word (shadows or a fade distance), its
    // mode the light type and its fall-off the shadow method.
    const bool titles = world && world->level && (world->level->flags & kWlTitlesLevel);
    QoDynamicLight* l = light->Light();
    l->shadowKind = titles ? kWlKindTitles : kWlKindNormal;
    l->lightType = kWlMode;
    l->shadowMethod = kWlFallOff;
    l->intensityWord = 0;
    light->SetName(kWandLightName);
}

void WandLight_Release(GameObject* ch) {
    if (!ch || !ch->wandLight)
        return;
    g_edClassRegistry.DeleteObject(QoDynamicLightEditor::Instance(), ch->wandLight, nullptr, 0, 0,
                                   nullptr);
    // A new light is made only while this pointer is null, so leaving it set would keep a deleted
    // object and stop the next light.
    ch->wandLight = nullptr;
}

void WandLightResetForTests() {
    WandLight_Vfx = -1;
    WandLight_UseButton = kCharSpecialButton;
    WandLight_CarrierType = -1;
}
