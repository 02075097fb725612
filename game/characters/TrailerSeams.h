// What the trailer step asks of character code that is not built yet: the
// character's per-frame hooks (terrain, special moves, tags), the anim pose
// step, and the aim data of a character type (its aim flag, aim locator and
// aim arc). The steps note their calls in the seam log
// (davade/qocore/qoseams.h); the aim data comes from TrailerSeams_Record,
// which tests may script.
#pragma once

#include <cstdint>

struct CharTypeInfo;
struct GameObject;

void Char_FrameHooks(GameObject* character);
void Char_PoseStep(GameObject* character);
// Whether the type aims (the aim flag, 0x400 of its second ability word);
// when it does, its aim locator (-1 none) and its aim arc (a 16-bit angle:
// the whole arc, half of it either way) go to the outputs. False for a null
// type.
bool CharType_AimInfo(const CharTypeInfo* type, int32_t* locator, uint16_t* arc);

struct TrailerSeamsRecord {
    bool aims = false;
    int32_t aimLocator = -1;
    uint16_t aimArc = 0;
};
extern TrailerSeamsRecord TrailerSeams_Record;
void TrailerSeamsResetForTests();
