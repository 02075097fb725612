// Moving level objects push characters out of their way. Each frame the
// level update empties the list, the moving gizmo kinds register their
// specials (at most 16), and each character's control step pushes the
// character sideways out of the object it overlaps most with a one-frame
// impulse (forcedMove x and z), noting the object's group id in pushOutId.
// Main thread only.
#pragma once

#include <cstdint>

struct GameObject;
struct QoHSpecial;

constexpr int32_t kPushOutEntries = 16;
// The margin added to the sizes, the impulse at full penetration and the
// penetration that reaches it.
constexpr float kPushOutMargin = 0.1f;
constexpr float kPushOutStrength = 2.0f;
constexpr float kPushOutFullDepth = 0.1f;
// statusFlags bit: never pushed out.
constexpr uint32_t kCharStatusNoPushOut = 0x40;

// Empties the list (start of the level's frame).
void PushOut_Reset();
// Registers a moving special with its group id (-1 none): ignored when the
// special does not exist or 16 are registered. Its bounding sphere is kept
// with the centre in world space.
void PushOut_AddSpecial(const QoHSpecial* special, int32_t groupId);
// Pushes the character out of the registered objects it overlaps; nothing
// for null or a character with kCharStatusNoPushOut.
void PushOut_Character(GameObject* character);
// The number of objects registered this frame.
int32_t PushOut_Count();

void PushOutResetForTests();
