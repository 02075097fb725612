/*
 * Turns a pad's held and pressed words into one navigation word with auto-repeat, and holds small
 * helpers for menus and level exits. MenuInput_ReadRepeat gathers mask hits with MenuInput_bits,
 * drops opposite directions, then lets MenuInput_repeat add the timed fire bits. The timers live
 * in MenuInput per slot and last between calls. Each call takes a whole frame time off them, so a
 * second call for the same slot in one frame makes repeats come early.
 */
#include "game/levels/MenuInput.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qopad.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmos/GizmoSharedState.h"
#include "game/hud/HudSeams.h"

// With zeroed timers, a button already held without a fresh press gives no repeats until it is
// pressed again or released, since only a timer above zero counts down.
constinit MenuInputState MenuInput = {};
constinit uint32_t Game_ExitFlags = 0;
constinit int32_t Game_ExitPending = 0;

namespace {

// Clears both bits of each opposite pair that are both set.
uint32_t MenuInput_cancelOpposites(uint32_t bits) {
    // Steps through 0x3, 0xC, 0x30 and 0xC0, so fire pairs and held pairs are tested apart: 0x33
    // becomes 0, while 0x31 becomes 0x01.
    for (uint32_t pair = 0x3; pair <= 0xC0; pair <<= 2)
        if ((bits & pair) == pair)
            bits &= ~pair;
    return bits;
}

// Four navigation bits: fire in bits 0 to 3 of `bits`, held in bits 4 to 7;
// timers and counters from `first`.
uint32_t MenuInput_repeat(uint32_t bits, float* timers, uint8_t* counters, float firstDelay,
                          float repeatDelay, float frameTime) {
    for (int32_t n = 0; n < 4; ++n) {
        const uint32_t fire = 1u << n;
        if (!(bits & (fire << 4))) {
            timers[n] = firstDelay;
            counters[n] = 0;
            continue;
        }
        if (bits & fire) {  // a fresh press waits the whole first delay
            timers[n] = firstDelay;
            counters[n] = 0;
        }
        // With delays 0.5 and 0.25 and frames of 0.125, the press frame leaves 0.375 and the third
        // frame after it fires; later repeats come every second frame. A delay of zero or less
        // stops the repeats.
        if (timers[n] > 0.0f) {
            timers[n] -= frameTime;
            if (timers[n] <= 0.0f) {
                ++counters[n];
                // The overshoot is dropped, so a long frame gives one repeat at most.
                timers[n] = repeatDelay;
                bits |= fire;
            }
        }
    }
    return bits;
}

// Fire bits 0 to 3 for the masks pressed, held bits 4 to 7 for the masks held.
uint32_t MenuInput_bits(const uint32_t (&masks)[4], uint32_t held, uint32_t pressed) {
    uint32_t bits = 0;
    for (int32_t n = 0; n < 4; ++n) {
        if (held & masks[n])
            bits |= 0x10u << n;
        if (pressed & masks[n])
            bits |= 1u << n;
    }
    return bits;
}

}  // namespace

void MenuInput_ReadRepeat(uint32_t* nav, const QoPadState* pad, int32_t slot, float firstDelay,
                          float repeatDelay, bool includeStick, uint32_t extraMask1,
                          uint32_t extraMask2) {
    if (!nav || slot < 0 || slot >= kMenuInputSlots)
        return;
    const uint32_t held = pad ? pad->buttons | pad->stickDirs : 0;
    const uint32_t pressed = pad ? pad->pressed | pad->stickDirsPressed : 0;
    const uint32_t directions[4] = {kMenuMaskD | extraMask1, kMenuMaskC | extraMask2,
                                    kMenuMaskB | (includeStick ? uint32_t(kMenuStickB) : 0u),
                                    kMenuMaskA | (includeStick ? uint32_t(kMenuStickA) : 0u)};
    static constexpr uint32_t kButtons[4] = {kMenuMaskE, kMenuMaskF, kMenuMaskG, kMenuMaskH};

    float* timers = MenuInput.timers[slot];
    uint8_t* counters = MenuInput.counters[slot];
    const float dt = QoFrameTime;
    const uint32_t low =
        MenuInput_repeat(MenuInput_cancelOpposites(MenuInput_bits(directions, held, pressed)),
                         timers, counters, firstDelay, repeatDelay, dt);
    // These four have no opposites, so nothing is cancelled. They use timers 4 to 7, and the shift
    // by 8 puts fire in bits 8 to 11 and held in 12 to 15.
    const uint32_t high = MenuInput_repeat(MenuInput_bits(kButtons, held, pressed), timers + 4,
                                           counters + 4, firstDelay, repeatDelay, dt);
    *nav = (*nav & ~0xFFFFu) | low | (high << 8);
}

void ApiMenu_PrintTextPaused(ApiMenuPageState* menu, const char* text) {
    if (Game_Paused)
        ApiMenu_SetEntryColour(ApiMenu_PauseColour);
    ApiMenu_PrintEntry(menu, text, ApiMenu_Settings.menuAlpha);
}

int32_t Players_SaveCurrentTypes() {
    // With one player, the second entry keeps what an earlier call stored.
    const int32_t count = Player2_Active ? 2 : 1;
    for (int32_t p = 0; p < count; ++p) {
        const GameObject* character = Player_GetCharacter(p);
        MenuInputPlayer& saved = MenuInput.players[p];
        saved.type = character ? int16_t(character->typeIndex) : int16_t(-1);
        saved.playerControlled =
            character && (character->charFlags & kCharFlagPlayerControlled) ? 1 : 0;
        saved.spare = 0;
    }
    return count;
}

void Level_ExitTo(int32_t a, int32_t b, int32_t c, int32_t d) {
    GizmoState_Reset();
    // The first word names the destination level; the door code takes the
    // level change from there (the other three words name nothing it uses).
    (void)b;
    (void)c;
    (void)d;
    Doors_SetPendingLevel(a);
    Game_RequestLevelExit();
    // ORed in, so exit flags raised earlier stay set.
    Game_ExitFlags |= kGameExitFlagsLevelExit;
    Game_ExitPending = 1;
}

void MenuInputResetForTests() {
    MenuInput = MenuInputState{};
    Game_ExitFlags = 0;
    Game_ExitPending = 0;
}
