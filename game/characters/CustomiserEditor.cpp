/*
 * Runs the in-level editors for custom characters, each holding its character at a ring centre and
 * showing changes on the model at once. Begin fills a working copy from the record and the model,
 * Update reads the pad and drives the modes, and Draw shows the state Update left. Part changes
 * alter the model, store the part's name in the working copy and rebuild the code from it;
 * ApplyCode goes the other way, from letters to parts. The record receives the result when
 * Customiser_CommitAll copies the working data back. A character's customiserEditor pointer
 * decides which editor may act on it.
 */
#include "game/characters/CustomiserEditor.h"

#include "davade/pc/qopad.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharModelParts.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/hud/HudPromptSeams.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/Tagging.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.28318531f;

// This list owns the editors: the first g_editorCount entries are in use, and they are deleted by
// DropStaleEditors or Customiser_FreeEditors.
CustomiserEditor* g_editors[kPlayerSlots] = {};
int32_t g_editorCount = 0;

// The 16-bit angle a turned toward b by at most step.
uint16_t SeekAngle(uint16_t a, uint16_t b, int32_t step) {
    // The sum wraps as 16 bits, so a turn across zero goes the short way: 0xFFF0 with a step of
    // 0x20 becomes 0x0010. Within one step the result is exactly b, which stops the angle swinging
    // around its goal.
    const int32_t d = AngleDiff16(a, b);
    if (d <= step && d >= -step)
        return b;
    return uint16_t(a + (d > 0 ? step : -step));
}

// The file part after the last "\" (or "/").
const char* FilePart(const char* part) {
    // The result points into the text passed in: "hats\cap" gives "cap", a name without a
    // separator comes back whole, and null comes back as null.
    const char* sub = part;
    for (const char* p = part; p && *p; ++p)
        if (*p == '\\' || *p == '/')
            sub = p + 1;
    return sub;
}

// Null marks the kinds that have no list of parts, such as the weapon; callers use it to pass over
// those menu slots.
CustomiserResourcesPool* PoolOf(int32_t kind) {
    if (kind == kCustomiserSlotMaterial)
        return Customiser_MaterialsPool();
    if (kind == kCustomiserSlotAccessory)
        return Customiser_AccessoriesPool();
    return nullptr;
}

// Accepts a failed lookup and hands on null, which SetMaterial and SetAccessory ignore, so a step
// that finds no part changes nothing.
const char* PartName(const CustomiserPartNode* node) {
    return node && node->value ? node->value->name : nullptr;
}

int32_t WrapWeapon(int32_t weapon) {
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: with 10 weapons, -3 becomes 7.
    return (weapon % kCustomiserWeapons + kCustomiserWeapons) % kCustomiserWeapons;
}

// The random item has no part of its own. Its position serves as the ring's starting place and as
// the record slot that keeps the linked material.
int32_t RandomSlotPosition() { return CustomiserMenu_Slot(kCustomiserSlotRandom, -1); }

}  // namespace

// ---- Start and end --------------------------------------------------------------

void CustomiserEditor::Begin(GameObject* ch, CustomCharacterRecord* customRecord) {
    if (!ch || !customRecord)
        return;
    character = ch;
    record = customRecord;
    mode = kCustomiserModeIdle;
    flags = 0;
    modeTime = 0.0f;
    for (float& f : fades)
        f = 0.0f;
    ring.Reset(kCustomiserMenuSlots, ch->height);

    // The order matters: the record's parts go on the model, CheckLocks replaces the locked ones,
    // and the refresh then shows the final set. CheckLocks works on the model because the working
    // copy is filled only afterwards; StoreParts later reads the replacements back.
    Customiser_ApplyRecord(ch);
    CheckLocks();
    CharModel_Refresh(Customiser_ModelOf(ch), ch->charInst);
    working = *customRecord;
    Customiser_TerminateRecord(&working);
    // From here the character belongs to this editor. Update, Draw and End compare this pointer
    // before they touch the character.
    ch->customiserEditor = this;
    Hold();

    const int32_t random = RandomSlotPosition();
    if (random >= 0) {
        // Position and target are set together so that the ring starts at rest with this item in
        // front, instead of turning there from item 0.
        ring.position = ring.target = float(random);
        ring.selected = int8_t(random);
    }

    if (!working.name[0]) {
        const int32_t number = Customiser_CustomNumber(ch->typeIndex);
        const char* word = g_zuboapiText.GetText(kCustomiserTextDefaultName);
        if (word == kZuboapiTextInvalidId || g_zuboapiText.IsMissingText(word))
            word = "";
        // The letter comes from the record number: 1 gives 'A', 2 gives 'B'. The trim below then
        // replaces whatever the dial cannot hold, such as digits or accents in the translated
        // word.
        std::snprintf(working.name, sizeof working.name, "%s %c", word,
                      char('A' + Customiser_ClampRecordNumber(number) - 1));
        CustomiserText_Trim(working.name, kCustomRecordNameChars);
    }
    // The dial edits the working name in place, so a rename needs no copying back.
    nameDial.Init(working.name, kCustomRecordNameChars, 0, true);

    // Must come before BuildCode, which derives the letters from the working slots and not from
    // the model.
    StoreParts();
    // Gives the dial a full row of letters for the trim inside Init; BuildCode writes the real
    // ones afterwards. The dial's flags forbid clearing, so a position can change its letter but
    // not become empty.
    std::memset(code, 'B', kCustomiserCodeLength);
    code[kCustomiserCodeLength] = 0;
    codeDial.Init(code, sizeof code, kTextDialConsonants | kTextDialNoCase | kTextDialNoDelete,
                  false);
    BuildCode();
}

void CustomiserEditor::End() {
    // A second call does nothing, because the first one forgets the character. The editor itself
    // is not deleted here, and working changes are not committed.
    if (!character)
        return;
    // A character taken over by another editor is that editor's to free.
    if (character->customiserEditor == this) {
        character->customiserEditor = nullptr;
        Free();
    }
    character = nullptr;
}

void CustomiserEditor::Hold() {
    if (!character)
        return;
    character->charFlags |= kCustomiserHoldFlags;
    // Speed left from before the hold would otherwise carry on.
    character->vel = {0.0f, 0.0f, 0.0f};
}

void CustomiserEditor::Free() {
    // Clears all the hold bits, including any that were set elsewhere.
    if (character)
        character->charFlags &= ~kCustomiserHoldFlags;
}

void CustomiserEditor::SetMode(int32_t newMode) {
    // The range test relies on idle being the lowest mode number and code the highest; anything
    // outside is ignored.
    if (newMode < kCustomiserModeIdle || newMode > kCustomiserModeCode)
        return;
    // The hold changes only on the edges of the walked-off mode: leaving it holds the character
    // again, entering it lets go. Switching between the ring and the dials leaves the hold as it
    // is.
    if (mode == kCustomiserModeWalkedOff && newMode != kCustomiserModeWalkedOff)
        Hold();
    if (newMode == kCustomiserModeWalkedOff && mode != kCustomiserModeWalkedOff) {
        Free();
        // Forgets an earlier walk, so the character must leave the ring centre again before coming
        // near reopens the ring.
        flags &= ~kCustomiserWalkedAway;
    }
    // Starts the dial from the parts now in the working copy, replacing typed letters that were
    // never taken up.
    if (newMode == kCustomiserModeCode)
        BuildCode();
    mode = newMode;
    // Restarts even when the mode stays the same. The marker's pulse and the short delay before
    // the walked-off character is let go are counted from here.
    modeTime = 0.0f;
}

// ---- Part changes ---------------------------------------------------------------

void CustomiserEditor::StoreSlot(int32_t menuSlot, const char* part) {
    // Positions outside the record are dropped quietly, so callers can pass on a slot lookup
    // without testing it.
    if (menuSlot >= 0 && menuSlot < kCustomRecordSlots)
        Customiser_CopyPartName(working.slots[menuSlot], part, kCustomRecordSlotChars);
}

// Follows links from part to part: each linked material is put on the model and stored here, while
// storing the first part is left to the caller. SetMaterial does that; CheckLocks leaves it to
// StoreParts.
void CustomiserEditor::ApplyMaterial(int32_t slot, const char* part, int32_t depth) {
    CharModel_SetMaterial(Customiser_ModelOf(character), slot, part);
    int32_t linkedSlot = -1;
    CustomiserMaterialsPool* pool = Customiser_MaterialsPool();
    const char* linked = pool ? pool->GetLinkedPart(slot, part, &linkedSlot) : nullptr;
    // A link never leads back to its own slot; the depth stops a loop of links.
    if (linked && linkedSlot >= 0 && linkedSlot != slot && depth < kCustomiserMaterialLists) {
        ApplyMaterial(linkedSlot, linked, depth + 1);
        StoreSlot(CustomiserMenu_Slot(kCustomiserSlotMaterial, linkedSlot), linked);
    }
}

void CustomiserEditor::SetMaterial(int32_t slot, const char* part) {
    if (!character || !part)
        return;
    ApplyMaterial(slot, part, 0);
    StoreSlot(CustomiserMenu_Slot(kCustomiserSlotMaterial, slot), part);
    BuildCode();
}

void CustomiserEditor::ApplyAccessory(int32_t kind, const char* part) {
    CharModel_SetAccessory(Customiser_ModelOf(character), Customiser_AccessoryKindName(kind), part,
                           Customiser_AccessorySubName(kind, part));
}

void CustomiserEditor::SetAccessory(int32_t kind, const char* part) {
    if (!character || !part)
        return;
    // The head shows either the hat or the hair, so choosing one also switches the style. This
    // comes before the refresh below, so that the style and the new part appear together. The face
    // leaves the style alone.
    if (kind == kCustomiserAccessoryHat || kind == kCustomiserAccessoryHair) {
        const bool hair = kind == kCustomiserAccessoryHair;
        working.headStyle = hair ? kCustomHeadStyleHair : kCustomHeadStyleHat;
        CustomCharacter_ShowHatOrHair(Customiser_ModelOf(character), character->charInst, hair);
    }
    ApplyAccessory(kind, part);
    CharModel_Refresh(Customiser_ModelOf(character), character->charInst);
    StoreSlot(CustomiserMenu_Slot(kCustomiserSlotAccessory, kind), part);
    BuildCode();
}

void CustomiserEditor::StepMaterial(int32_t index, int32_t direction) {
    CustomiserMaterialsPool* pool = Customiser_MaterialsPool();
    if (!character || !pool)
        return;
    const char* current = CharModel_GetMaterial(Customiser_ModelOf(character), index);
    // Steps from the part on the model, and any direction that is not negative counts as forward.
    // With no part found the name is null and nothing changes.
    SetMaterial(index, PartName(pool->StepPart(index, current, direction < 0)));
}

void CustomiserEditor::StepAccessory(int32_t index, int32_t direction) {
    CustomiserAccessoriesPool* pool = Customiser_AccessoriesPool();
    if (!character || !pool)
        return;
    const char* current =
        CharModel_GetAccessory(Customiser_ModelOf(character), Customiser_AccessoryKindName(index));
    SetAccessory(index, PartName(pool->StepPart(index, current, direction < 0)));
}

int32_t CustomiserEditor::HeldWeapon() const {
    // Read from the name in the working copy, not from what the character carries. Without a
    // weapon slot inside the record the answer is the empty weapon.
    const int32_t slot = CustomiserMenu_Slot(kCustomiserSlotWeapon, -1);
    return slot >= 0 && slot < kCustomRecordSlots ? Customiser_WeaponIndex(working.slots[slot])
                                                  : kCustomiserNoWeapon;
}

// Works in two ways. With a step, start is ignored and the search begins at the held weapon; with
// a step of 0, start is the wanted weapon itself.
void CustomiserEditor::SetWeapon(int32_t start, int32_t step) {
    if (!character)
        return;
    int32_t weapon = kCustomiserNoWeapon;
    if (step != 0) {
        // One jump by the step, then one at a time in its direction to the next
        // available weapon; the empty weapon is always available, so this ends
        // within a round.
        const int32_t by = step > 0 ? 1 : -1;
        weapon = WrapWeapon(HeldWeapon() + step);
        // For example, a step of 3 from weapon 2 tries 5 first, and if 5 is locked goes on to 6,
        // then 7.
        for (int32_t tries = 0; tries < kCustomiserWeapons && !Customiser_IsWeaponAvailable(weapon);
             ++tries)
            weapon = WrapWeapon(weapon + by);
    } else {
        // Unlike a step, a direct choice is clamped rather than wrapped, and a locked weapon gives
        // the empty one instead of its neighbour.
        weapon = start < 0 ? 0 : (start > kCustomiserNoWeapon ? kCustomiserNoWeapon : start);
        if (!Customiser_IsWeaponAvailable(weapon))
            weapon = kCustomiserNoWeapon;
    }
    const char* name = kCustomiserWeaponNames[weapon] ? kCustomiserWeaponNames[weapon] : "";

    // The old items go before the new one is picked up.
    Char_DropItems(character, 1, 1, 0, 0, 0);
    if (name[0]) {
        GizItemType* type = GizItemTypes_FindByName(WorldInfo_Current, name);
        if (GizItem* item =
                type ? GizItems_Spawn(WorldInfo_Current, type, nullptr, 0, nullptr) : nullptr)
            Char_PickUpItem(character, item, 1, 1, 0, 0.0f, 1);
    } else if (CharTypeData* data = CharType_Data(character->type)) {
        // Written to the data of the character's type, not to the character, so the type's default
        // items are emptied as well.
        for (CharDefaultItem& slot : data->defaultItems)
            slot.itemType = -1;
    }
    StoreSlot(CustomiserMenu_Slot(kCustomiserSlotWeapon, -1), name);
    BuildCode();
}

void CustomiserEditor::Randomise() {
    if (!character)
        return;
    // Decided once for the whole pass, so that of hat and hair just one is set and the head style
    // does not depend on their order in the menu.
    const bool hair = float(Rand16()) / 65536.0f > 0.5f;
    for (int32_t s = 0; s < kCustomiserMenuSlots; ++s) {
        const CustomiserMenuItem& item = g_customiserMenu[s];
        CustomiserResourcesPool* pool = PoolOf(item.kind);
        if (item.kind == kCustomiserSlotMaterial && pool) {
            // A linked part can also change another slot, so a later pick may replace an earlier
            // one.
            if (const char* part = PartName(pool->RandomPart(item.index)))
                SetMaterial(item.index, part);
        } else if (item.kind == kCustomiserSlotAccessory && pool) {
            const bool take = item.index == kCustomiserAccessoryFace ||
                              (item.index == kCustomiserAccessoryHair && hair) ||
                              (item.index == kCustomiserAccessoryHat && !hair);
            if (!take)
                continue;
            if (const char* part = PartName(pool->RandomPart(item.index)))
                SetAccessory(item.index, part);
        } else if (item.kind == kCustomiserSlotWeapon) {
            // Spreads the 16-bit number over 0 to kCustomiserWeapons - 1. With 10 weapons the
            // divisor is 6554, and the highest number, 65535, gives 9. A step of 0 keeps the
            // weapon.
            const int32_t step = Rand16() / (0xFFFF / kCustomiserWeapons + 1);
            if (step != 0)
                SetWeapon(0, step);
        }
    }
}

void CustomiserEditor::CheckLocks() {
    if (!character)
        return;
    CharDef* model = Customiser_ModelOf(character);
    for (int32_t s = 0; s < kCustomiserMenuSlots; ++s) {
        const CustomiserMenuItem& item = g_customiserMenu[s];
        CustomiserResourcesPool* pool = PoolOf(item.kind);
        if (!pool)
            continue;
        const bool material = item.kind == kCustomiserSlotMaterial;
        const char* current =
            material ? CharModel_GetMaterial(model, item.index)
                     : CharModel_GetAccessory(model, Customiser_AccessoryKindName(item.index));
        const CustomiserPartNode* node = pool->FindPart(item.index, current);
        // A part the pool does not know has no owner to test and stays on the model.
        if (!node || !node->value || Customiser_IsOwnerAvailable(node->value))
            continue;
        // With no next part to offer, the current one stays.
        const char* next = PartName(pool->StepPart(item.index, current, false));
        if (!next)
            continue;
        if (material)
            ApplyMaterial(item.index, next, 0);
        else
            ApplyAccessory(item.index, next);
    }
}

void CustomiserEditor::StoreParts() {
    if (!character)
        return;
    // The head style the model shows: its hair's layer bit, else its hat's.
    CharDef* model = Customiser_ModelOf(character);
    // Without a model no bit is set, and the head style from the record stays. It also stays when
    // neither layer shows.
    const uint32_t shown = model ? uint32_t(model->defaultLayers) : 0;
    const uint32_t hairBit = CharModel_AccessoryLayerBit(model, "Hair");
    const uint32_t hatBit = CharModel_AccessoryLayerBit(model, "Hat");
    if (shown & hairBit)
        working.headStyle = kCustomHeadStyleHair;
    else if (shown & hatBit)
        working.headStyle = kCustomHeadStyleHat;

    for (int32_t s = 0; s < kCustomiserMenuSlots; ++s) {
        const CustomiserMenuItem& item = g_customiserMenu[s];
        if (item.kind == kCustomiserSlotMaterial) {
            StoreSlot(s, CharModel_GetMaterial(model, item.index));
            // The linked material is kept in the random item's record slot, which has no part of
            // its own to hold. The weapon's slot is not read from the model at all and keeps the
            // record's name.
            if (item.index == kCustomiserLinkingSlot)
                StoreSlot(RandomSlotPosition(),
                          CharModel_GetMaterial(model, kCustomiserLinkedSlot));
        } else if (item.kind == kCustomiserSlotAccessory) {
            StoreSlot(s, CharModel_GetAccessory(model, Customiser_AccessoryKindName(item.index)));
        }
    }
}

// ---- The character code ---------------------------------------------------------

void CustomiserEditor::BuildCode() {
    // Letter i stands for menu slot i, so the order of the menu is part of the code's format:
    // moving an item changes what existing codes mean.
    for (int32_t i = 0; i < kCustomiserCodeLength; ++i) {
        const CustomiserMenuItem& item = g_customiserMenu[i];
        int32_t position = 0;
        if (item.kind == kCustomiserSlotWeapon) {
            position = Customiser_WeaponIndex(working.slots[i]);
        } else if (CustomiserResourcesPool* pool = PoolOf(item.kind)) {
            position = pool->PartPosition(item.index, working.slots[i]);
            // A part missing from its list is written as the first position, so the code has a
            // letter for each slot.
            if (position < 0)
                position = 0;
        }
        code[i] = Customiser_CodeLetter(position);
    }
    code[kCustomiserCodeLength] = 0;
}

void CustomiserEditor::ApplyCode(int32_t cursor) {
    if (!character)
        return;
    // Each change rebuilds the code, so the letters are read first.
    char letters[kCustomiserCodeLength];
    // Without the copy, the first part set would replace the letters still to be read.
    std::memcpy(letters, code, sizeof letters);
    CharDef* model = Customiser_ModelOf(character);
    for (int32_t i = 0; i < kCustomiserCodeLength; ++i) {
        const CustomiserMenuItem& item = g_customiserMenu[i];
        const int32_t position = Customiser_CodePosition(letters[i]);
        if (item.kind == kCustomiserSlotWeapon) {
            const int32_t weapon = position > kCustomiserNoWeapon ? kCustomiserNoWeapon : position;
            // Setting a weapon drops and spawns items, so it is done only when the letter names a
            // different one.
            if (weapon != HeldWeapon())
                SetWeapon(weapon, 0);
            continue;
        }
        CustomiserResourcesPool* pool = PoolOf(item.kind);
        if (!pool)
            continue;
        if (item.kind == kCustomiserSlotAccessory && item.index != kCustomiserAccessoryFace &&
            i != cursor)
            continue;  // hat and hair exclude each other: only the one typed
        const CustomiserPartNode* node = pool->PartAt(item.index, position);
        // A letter beyond the list, or one whose part is locked, leaves that slot's part alone.
        if (!node || !node->value || !Customiser_IsOwnerAvailable(node->value))
            continue;
        const char* part = node->value->name;
        if (item.kind == kCustomiserSlotMaterial) {
            // Setting the same part again would also bring back its linked parts, so the slot is
            // set only when the pool entry differs.
            if (pool->FindPart(item.index, CharModel_GetMaterial(model, item.index)) != node)
                SetMaterial(item.index, part);
        } else {
            const char* current =
                CharModel_GetAccessory(model, Customiser_AccessoryKindName(item.index));
            // A hat can already be on the model while the hair is showing. The part then matches,
            // but the style must still change, so it is set again.
            const bool styleChanges = (item.index == kCustomiserAccessoryHat &&
                                       working.headStyle != kCustomHeadStyleHat) ||
                                      (item.index == kCustomiserAccessoryHair &&
                                       working.headStyle != kCustomHeadStyleHair);
            if (styleChanges || pool->FindPart(item.index, current) != node)
                SetAccessory(item.index, part);
        }
    }
}

// ---- Frame ----------------------------------------------------------------------

void CustomiserEditor::Swap() {
    const int32_t own = Players_SlotOf(character);
    // Looks through the other slots in order, starting after its own: with 4 slots, slot 2 tries
    // 3, 0 and 1. A character outside the player slots has own below 0 and goes straight to the
    // refusal.
    for (int32_t k = 1; own >= 0 && k < kPlayerSlots; ++k) {
        GameObject* other = PlayerCharacters[(own + k) % kPlayerSlots];
        const CustomiserEditor* editor = Customiser_EditorOf(other);
        // Only a character whose editor is idle will do; one that is being edited is passed over.
        if (!other || !editor || editor == this || editor->mode != kCustomiserModeIdle)
            continue;
        Player_TagNextCharacter(character, other);
        Sfx_Play(kCustomiserSfxSwapDone, &character->pos, 0);
        // Called directly because SetMode lets go only on entering the walked-off mode.
        Free();
        SetMode(kCustomiserModeIdle);
        return;
    }
    Sfx_Play(kCustomiserSfxSwapRefused, &character->pos, 0);
}

void CustomiserEditor::ActOnSelected(int32_t action) {
    if (action == kCustomiserActionNone)
        return;
    // Back and swap are handled before the test of the selected item, so they work while the ring
    // is still turning. The actions after it need an item at rest in front.
    if (action == kCustomiserActionBack) {
        Sfx_Play(kCustomiserSfxClose, &character->pos, 0);
        SetMode(kCustomiserModeWalkedOff);
        return;
    }
    if (action == kCustomiserActionSwap) {
        Swap();
        return;
    }
    if (ring.selected < 0 || ring.selected >= kCustomiserMenuSlots)
        return;
    const CustomiserMenuItem& item = g_customiserMenu[ring.selected];
    if (action == kCustomiserActionFirstNeg || action == kCustomiserActionFirstPos) {
        // The negative end steps forward through the parts, as it does through the letters of the
        // dials.
        const int32_t step = action == kCustomiserActionFirstNeg ? 1 : -1;
        if (item.kind == kCustomiserSlotWeapon)
            SetWeapon(0, step);
        else if (item.kind == kCustomiserSlotAccessory)
            StepAccessory(item.index, step);
        else if (item.kind == kCustomiserSlotMaterial)
            StepMaterial(item.index, step);
        else
            return;
        Sfx_Play(kCustomiserSfxStep, &character->pos, 0);
        return;
    }
    // Turning reaches this point too, but the ring has already dealt with it.
    if (action != kCustomiserActionAccept)
        return;
    switch (item.kind) {
        case kCustomiserSlotMaterial:
            StepMaterial(item.index, 1);
            break;
        case kCustomiserSlotAccessory:
            StepAccessory(item.index, 1);
            break;
        case kCustomiserSlotWeapon:
            SetWeapon(0, 1);
            break;
        case kCustomiserSlotRandom:
            Randomise();
            break;
        case kCustomiserSlotRename:
            SetMode(kCustomiserModeRename);
            break;
        case kCustomiserSlotCode:
            SetMode(kCustomiserModeCode);
            break;
        default:
            break;
    }
    Sfx_Play(kCustomiserSfxConfirm, &character->pos, 0);
}

// Holds the character at the ring centre in its idle pose and pushes the
// others away.
void CustomiserEditor::Settle(float dt) {
    if (character->idleAnimId >= 0 &&
        CharAnimPlayer_GetAnim(&character->anim) != character->idleAnimId)
        CharAnimPlayer_SetAnim(&character->anim, character->idleAnimId);
    // The share of the way covered this frame, at most all of it. At a rate of 5, a frame of 0.1 s
    // covers half the gap; one of 0.5 s would give 2.5 and overshoot without the limit.
    const float k = dt * kCustomiserPullRate < 1.0f ? dt * kCustomiserPullRate : 1.0f;
    QoVec to = character->pos;
    to.x += (ringCentre.x - to.x) * k;
    to.z += (ringCentre.z - to.z) * k;
    Char_SetPosition(character, &to);
    GameObject* const self[1] = {character};
    Chars_RepelFromPoint(&ringCentre,
                         mode == kCustomiserModeRing ? kCustomiserRepelRing : kCustomiserRepelOther,
                         nullptr, nullptr, nullptr, self, 1, kCustomiserRepelStrength, 0);
}

void CustomiserEditor::Update(float dt) {
    // A character that no longer points here was reset or reused: not ours.
    if (!character || character->customiserEditor != this)
        return;
    modeTime += dt;
    // The centre is taken once, at the first update, and stays put while the character walks off.
    // Begin clears the flag, so a new start places it again.
    if (!(flags & kCustomiserCentrePlaced)) {
        ringCentre = character->pos;
        if (character->groundY != kGameObjectNoGround)
            ringCentre.y = character->groundY;
        flags |= kCustomiserCentrePlaced;
    }
    const bool controlled = (character->charFlags & kCharFlagPlayerControlled) != 0;
    if (!controlled && mode != kCustomiserModeIdle) {
        if (mode == kCustomiserModeWalkedOff)
            Free();
        SetMode(kCustomiserModeIdle);
    }

    const QoVec& eye = GameCam_Main.eye;
    ring.yaw = uint16_t(
        0x8000 - int32_t(std::atan2(ringCentre.x - eye.x, ringCentre.z - eye.z) * kQoRadToAng));
    // An index of -1 means no pad, and the test below keeps it from being used on the pad array.
    const int32_t pad = controlled ? Char_GetPadIndex(character) : -1;
    const int32_t raw =
        pad >= 0 ? CustomiserInput_Action(&Game_Pads[pad]->state) : kCustomiserActionNone;
    const float fade = kCustomiserFadeRate * dt;
    const int32_t turn = int32_t(float(kCustomiserTurnRate) * dt);

    switch (mode) {
        case kCustomiserModeIdle:
            // The ring opens in this frame but takes its first action in the next, so the input
            // that was already down is not used here.
            if (controlled) {
                SetMode(kCustomiserModeRing);
                break;
            }
            for (float& f : fades)
                f = SeekValue(f, 0.0f, fade);
            character->heading = SeekAngle(character->heading, 0x8000, turn);
            character->heading2 = character->heading;
            break;
        case kCustomiserModeWalkedOff: {
            fades[kCustomiserFadeMarker] = SeekValue(fades[kCustomiserFadeMarker], 1.0f, fade);
            // Fades every part from the ring's number upward, which relies on the marker being
            // numbered below it; the marker fades in meanwhile.
            for (int32_t i = kCustomiserFadeRing; i < kCustomiserFades; ++i)
                fades[i] = SeekValue(fades[i], 0.0f, fade);
            const bool near = QoVecXZDistSqr(&character->pos, &ringCentre, nullptr) <=
                              kCustomiserWalkAwayDistance * kCustomiserWalkAwayDistance;
            // On backing out the character still stands at the centre. Without the flag the ring
            // would reopen at once, so it must first be seen outside the distance and then come
            // back with no context running.
            if (!near) {
                flags |= kCustomiserWalkedAway;
            } else if ((flags & kCustomiserWalkedAway) &&
                       character->ctx.contextId == kCharContextNone) {
                SetMode(kCustomiserModeRing);
                Sfx_Play(kCustomiserSfxClose, &character->pos, 0);
            }
            break;
        }
        case kCustomiserModeRing: {
            fades[kCustomiserFadeRing] = 1.0f;
            fades[kCustomiserFadeMarker] = SeekValue(fades[kCustomiserFadeMarker], 0.0f, fade);
            fades[kCustomiserFadeName] = SeekValue(fades[kCustomiserFadeName], 0.0f, fade);
            fades[kCustomiserFadeCode] = SeekValue(fades[kCustomiserFadeCode], 0.0f, fade);
            // Turn is called even with no action, because it also carries the ring on to its
            // target.
            const int32_t action = ring.Filter(dt, raw);
            if (ring.Turn(dt, action))
                Sfx_PlayAtVolume(kCustomiserRingClick, &ringCentre, kCustomiserRingClickVolume);
            // The character turns along with the ring, at a limited rate per frame.
            const uint16_t facing = uint16_t(ring.yaw + ring.Angle());
            character->heading = SeekAngle(character->heading, facing, turn);
            character->heading2 = character->heading;
            HudPrompts_Set(character->playerIndex, kCustomiserRingPrompts[0],
                           kCustomiserRingPrompts[1], kCustomiserRingPrompts[2], -1);
            // Comes after Turn, so an item that arrives in this frame can already be used.
            ActOnSelected(action);
            break;
        }
        case kCustomiserModeRename:
        case kCustomiserModeCode: {
            const bool naming = mode == kCustomiserModeRename;
            fades[kCustomiserFadeMarker] = SeekValue(fades[kCustomiserFadeMarker], 0.0f, fade);
            fades[kCustomiserFadeRing] = SeekValue(fades[kCustomiserFadeRing], 0.0f, fade);
            float& on = fades[naming ? kCustomiserFadeName : kCustomiserFadeCode];
            float& off = fades[naming ? kCustomiserFadeCode : kCustomiserFadeName];
            on = SeekValue(on, 1.0f, fade);
            off = SeekValue(off, 0.0f, fade);
            HudPrompts_Set(character->playerIndex, kCustomiserDialPrompts[0],
                           kCustomiserDialPrompts[1], kCustomiserDialPrompts[2], -1);
            CustomiserTextDial& dial = naming ? nameDial : codeDial;
            // Takes the raw action, since the dial keeps its own repeat window; the ring's filter
            // would add a second one.
            const int32_t result = dial.Input(dt, raw);
            // A changed name is already in the working copy, while a changed code still has to be
            // turned into parts. The cursor tells which letter was typed, which decides between
            // hat and hair.
            if (result == kTextDialChanged && !naming)
                ApplyCode(codeDial.cursor);
            if (result == kTextDialChanged || result == kTextDialMoved)
                Sfx_Play(
                    raw == kCustomiserActionAccept ? kCustomiserSfxConfirm : kCustomiserSfxStep,
                    &character->pos, 0);
            if (result == kTextDialClose) {
                SetMode(kCustomiserModeRing);
                Sfx_Play(kCustomiserSfxClose, &character->pos, 0);
            }
            break;
        }
        default:
            break;
    }

    // Settling goes on for the first 0.2 s after backing out. After that it must stop, or it would
    // pull the character back to the centre as it tries to walk away.
    if (mode == kCustomiserModeWalkedOff && modeTime > kCustomiserRepeatTime)
        return;
    Settle(dt);
}

// ---- Drawing --------------------------------------------------------------------

namespace {

void DrawDial(const CustomiserTextDial& dial, float fade, int32_t heading, float y) {
    if (fade <= 0.001f || !dial.buffer || dial.length < 2)
        return;
    const int32_t positions = dial.length - 1;
    const uint8_t alpha = uint8_t(fade * 255.0f);
    const uint8_t gb = dial.upperCase ? 128 : 255;  // upper case: green and blue half-bright
    // Centres the row on 0: five positions spaced 0.1 apart run from -0.2 to 0.2.
    const float left = -kCustomiserDialSpacing * float(positions - 1) * 0.5f;
    bool ended = false;
    for (int32_t i = 0; i < positions; ++i) {
        // Once the end is met, the remaining positions are drawn as dots whatever their bytes
        // hold, so empty places stay visible to the cursor.
        ended = ended || dial.buffer[i] == 0;
        const char c = ended || dial.buffer[i] == ' ' ? '.' : dial.buffer[i];
        const char text[2] = {c, 0};
        float scale = 1.0f;
        // The letter at the cursor swells between 1.0 and 1.3 times its size twice a second. The
        // dial's time restarts with each taken action, and so does the pulse.
        if (i == dial.cursor)
            scale = 1.15f + 0.15f * std::sin(dial.time * 720.0f * kTwoPi / 360.0f);
        ApiText_Print(text, left + kCustomiserDialSpacing * float(i), y, 1.0f, scale, scale, 0, 1,
                      255, gb, gb, alpha);
    }
    if (fade > 0.95f) {
        char line[128];
        std::snprintf(line, sizeof line, "- %s -", g_zuboapiText.GetText(heading));
        ApiText_Print(line, 0.0f, y - 0.1f, 1.0f, 0.6f, 0.6f, 0, 1, 255, 255, 255, alpha);
    }
}

}  // namespace

void CustomiserEditor::Draw() const {
    if (!character || character->customiserEditor != this)
        return;
    if (fades[kCustomiserFadeMarker] > 0.001f) {
        // Swings between half and full strength three times a second.
        const float pulse = 0.75f + 0.25f * std::sin(modeTime * 3.0f * kTwoPi);
        DrawPulsingMarkers(WorldInfo_Current, &ringCentre, 0, 0,
                           fades[kCustomiserFadeMarker] * pulse, 1.0f, -1, -1);
    }
    const float ringFade = fades[kCustomiserFadeRing];
    if (ringFade > 0.001f) {
        const uint8_t alpha = uint8_t(ringFade * 255.0f);
        for (int32_t i = 0; i < ring.count && i < kCustomiserMenuSlots; ++i) {
            // The item at the ring's position gets the ring's own yaw. With 12 items and position
            // 3, item 3 is in front and item 6 a quarter turn on.
            const float turn = float(i) - ring.position;
            const float angle =
                float(ring.yaw) / 65536.0f * kTwoPi + turn / float(ring.count) * kTwoPi;
            const QoVec at = {ringCentre.x + std::sin(angle) * ring.radius,
                              ringCentre.y + ring.height,
                              ringCentre.z + std::cos(angle) * ring.radius};
            QoVec screen;
            float depth;
            const char* name = CustomiserMenu_Name(i);
            if (name && ProjectToPlayerView(character, &at, 1.0f, &screen, &depth))
                ApiText_Print(name, screen.x, screen.y, depth, 0.5f, 0.5f, 0, 1, 255, 255, 255,
                              alpha);
        }
        char label[160];
        const int32_t s = ring.selected;
        // While the ring turns, selected is -1 and no label shows. The upper limit protects the
        // read of the working slots.
        if (s >= 0 && s < kCustomRecordSlots && CustomiserMenu_Name(s)) {
            const int32_t kind = g_customiserMenu[s].kind;
            // The random item's slot may hold the linked material's name, so only the kinds that
            // own a part show one.
            const bool hasPart = kind == kCustomiserSlotMaterial ||
                                 kind == kCustomiserSlotAccessory || kind == kCustomiserSlotWeapon;
            std::snprintf(label, sizeof label, "%s - %s", CustomiserMenu_Name(s),
                          hasPart ? FilePart(working.slots[s]) : "");
            ApiText_Print(label, 0.0f, -0.6f, 1.0f, kCustomiserLabelScale, kCustomiserLabelScale, 0,
                          1, 255, 255, 255, alpha);
        }
        std::snprintf(label, sizeof label, "%s - %s", working.name, code);
        ApiText_Print(label, 0.0f, -0.7f, 1.0f, kCustomiserLabelScale, kCustomiserLabelScale, 0, 1,
                      255, 255, 255, alpha);
    }
    DrawDial(nameDial, fades[kCustomiserFadeName], kCustomiserTextNameHeading, 0.3f);
    DrawDial(codeDial, fades[kCustomiserFadeCode], kCustomiserTextCodeHeading, 0.3f);
}

// ---- The editors of the level ---------------------------------------------------

CustomiserEditor* Customiser_EditorOf(const GameObject* character) {
    return character ? static_cast<CustomiserEditor*>(character->customiserEditor) : nullptr;
}

namespace {

// Ends and gives back every editor whose character no longer points at it (it
// was ended, or its character was reset or taken over), so it no longer counts
// toward the cap.
void DropStaleEditors() {
    int32_t kept = 0;
    for (int32_t i = 0; i < g_editorCount; ++i) {
        CustomiserEditor* editor = g_editors[i];
        g_editors[i] = nullptr;
        if (!editor)
            continue;
        // Kept editors move down over the gaps. kept never passes i, so no unread entry is
        // overwritten: of three with the middle one stale, the first and third end at 0 and 1.
        if (editor->character && editor->character->customiserEditor == editor) {
            g_editors[kept++] = editor;
            continue;
        }
        // End leaves a character alone when it points at another editor, so deleting this one does
        // not disturb the new owner.
        editor->End();
        delete editor;
    }
    g_editorCount = kept;
}

}  // namespace

void Customiser_StartEditors(int32_t levelStart) {
    if (levelStart) {
        if (CustomiserMaterialsPool* pool = Customiser_MaterialsPool(); pool && !pool->IsBuilt())
            pool->Build();
        if (CustomiserAccessoriesPool* pool = Customiser_AccessoriesPool();
            pool && !pool->IsBuilt())
            pool->Build();
    }
    // Comes before the loop so that stale editors do not use up places under the cap.
    DropStaleEditors();
    for (GameObject* ch : PlayerCharacters) {
        if (!ch || ch->customiserEditor || g_editorCount >= kPlayerSlots)
            continue;
        const int32_t number = Customiser_CustomNumber(ch->typeIndex);
        // Number 0 means the character is not a custom one and gets no editor.
        if (number == 0)
            continue;
        CustomCharacterRecord* customRecord =
            Customiser_Record(Customiser_ClampRecordNumber(number));
        if (!customRecord)
            continue;
        CustomiserEditor* editor = new CustomiserEditor;
        if (!editor)
            return;  // the framework pool is full
        g_editors[g_editorCount++] = editor;
        editor->Begin(ch, customRecord);
    }
}

// Copies the whole working data, including the name and the head style, and leaves the editors
// running.
void Customiser_CommitAll() {
    for (int32_t i = 0; i < g_editorCount; ++i)
        if (g_editors[i] && g_editors[i]->record)
            *g_editors[i]->record = g_editors[i]->working;
}

// Ends the editors without committing, so changes to be kept need Customiser_CommitAll first.
void Customiser_FreeEditors() {
    for (int32_t i = 0; i < g_editorCount; ++i) {
        if (!g_editors[i])
            continue;
        g_editors[i]->End();
        delete g_editors[i];
        g_editors[i] = nullptr;
    }
    g_editorCount = 0;
}

// The caller gets a view of the list, not ownership. Only the first count entries are in use, and
// starting or freeing editors changes them.
CustomiserEditor* const* Customiser_Editors(int32_t* count) {
    if (count)
        *count = g_editorCount;
    return g_editors;
}

void CustomiserEditorResetForTests() {
    // Only forgets the pointers: End does not run, and the editors are not deleted.
    for (CustomiserEditor*& e : g_editors)
        e = nullptr;
    g_editorCount = 0;
}
