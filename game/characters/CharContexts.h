// The character-state table: one row per context a character can be in
// ("Jump", "Climb", "Ladder", ...), each with its control handler (or none)
// and two flag words. A character's context is ctx.contextId, a row id from
// -1 to 154; the row of -1 is "NoContext", which lies directly before row 0.
// The on-foot control (CharControl_OnFoot) calls the row's handler every
// frame; other code tests the row's flags.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// A row's control handler: the character, the stick yaw, its pad (may be
// null), the speed input and the frame's three easing rates (x, y, z; may be
// null). Returns kCharContextMoved and the two frame-flag bits.
using CharContextHandler = int32_t (*)(GameObject* character, uint16_t stickYaw, PadInput* pad,
                                       float speed, float* rates);

struct CharContextDef {
    const char* name;
    CharContextHandler handler;  // null: none
    uint32_t ctxFlags;
    uint32_t ctxFlags2;
};

constexpr int32_t kCharContextNone = -1;       // no context ("NoContext")
constexpr int32_t kCharContextCount = 155;     // rows 0 to 154
constexpr int32_t kCharContextNotFound = 155;  // the name lookup's "no such context"

// ctxFlags bits with an effect here.
enum : uint32_t {
    kCtxFlagStickNoTurn = 0x1,  // the stick does not turn the character
    kCtxFlagStickNoMove = 0x2,  // the stick does not move the character
};
// ctxFlags2 bits with an effect here.
enum : uint32_t {
    kCtxFlag2LateHandler = 0x800,  // the handler runs after the jump and speed step
};
// Handler result bits.
enum : int32_t {
    kCharContextMoved = 0x1,       // the handler moved the character: no stick movement this frame
    kCharContextFrameFlags = 0x6,  // two per-frame flags of the control routine
};

// The row of a context id: -1 gives "NoContext". The table is writable (the
// control routine switches handlers off in some modes). An id outside -1 to
// 154 is never stored; it gives "NoContext" too.
CharContextDef* CharContext_Row(int32_t id);

// The first id, 0 to 154, whose row name equals `name` without regard to
// case; kCharContextNotFound for none (also for a null name).
int32_t CharContext_FindByName(const char* name);

// The steps of the control routine around the row's handler. Each may be null.
struct CharControlSteps {
    void (*jumpAndSpeed)(GameObject* character, void* user);  // the jump and ground-speed step
    void (*walkAndRun)(GameObject* character, void* user);    // the stick sets the wanted velocity
    void (*turnToStick)(GameObject* character, void* user);   // the character turns to the stick
    void* user;
};

// A plain dispatch through the character's row, for driving the handlers
// without the on-foot control (the game itself runs them from
// CharControl_OnFoot, which also skips some in arcade play):
// an early handler call (rows without kCtxFlag2LateHandler), the jump and
// speed step, a late handler call (rows with it), then the walk and run step
// unless the row has kCtxFlagStickNoMove and the turn towards the stick
// unless it has kCtxFlagStickNoTurn. A handler result with kCharContextMoved
// ends the frame's movement at once. Returns the frame-flag bits of the
// handler's results; 0 for a null character.
int32_t CharContext_Dispatch(GameObject* character, const CharControlSteps* steps,
                             uint16_t stickYaw, PadInput* pad, float speed, float* rates);

// The handlers of the character code.
// Holding still: the wanted horizontal velocity is zero and the character is
// moved ("Deactivated", "BigJump", "ZipDown", "GetIn", "Activate").
int32_t CharContext_HoldStill(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                              float* rates);
// "LandCombatRoll": as CharContext_HoldStill, except that a model with the
// combat-roll landing anim ("combatroll_land") moves the character by its
// anim: then nothing is changed and 0 is returned.
int32_t CharContext_HoldStillUnlessCombatRoll(GameObject* character, uint16_t stickYaw,
                                              PadInput* pad, float speed, float* rates);
// "ForcedBackPhysicsGrab": the physics grab moves the character; returns 1.
int32_t CharContext_ForcedBackPhysicsGrab(GameObject* character, uint16_t stickYaw, PadInput* pad,
                                          float speed, float* rates);

// Puts the table back as it starts (handlers the tests or the control
// routine changed).
// Puts the character in the context with its anim: the state block starts
// afresh and the previous context's stage and timers do not carry over.
void Char_EnterContext(GameObject* character, int32_t id, int32_t anim);

void CharContextsResetForTests();
