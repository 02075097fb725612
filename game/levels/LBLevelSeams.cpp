/*
 * Stands in for level services by noting each call in the seam log and keeping its arguments in
 * the one shared LBLevel_Record. Later calls overwrite earlier ones, so the record shows the last
 * call of each kind, while counted adds up.
 */
#include "game/levels/LBLevelSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

LBLevelRecord LBLevel_Record;

void SuperCounter_Count(WorldInfo*, int32_t charType, int32_t level, const QoVec* position) {
    QoSeamCall("SuperCounter_Count");
    ++LBLevel_Record.counted;
    LBLevel_Record.countType = charType;
    LBLevel_Record.countLevel = level;
    // A null position is recorded as a zero vector.
    LBLevel_Record.countAt = position ? *position : QoVec{};
}

void RailRide_SetSpecial(WorldInfo*, int32_t player, const QoHSpecial* special) {
    QoSeamCall("RailRide_SetSpecial");
    LBLevel_Record.railPlayer = player;
    // Keeps whether a special was given, not which one; railPlayer is shared with
    // RailRide_SetJump, so the later call decides it.
    LBLevel_Record.railSpecialGiven = special ? 1 : 0;
}

void RailRide_SetJump(WorldInfo*, int32_t player, int32_t jump) {
    QoSeamCall("RailRide_SetJump");
    LBLevel_Record.railPlayer = player;
    LBLevel_Record.railJump = jump;
}

void TexAnim_Control(QoScene*, int32_t op, int32_t animation, int32_t) {
    QoSeamCall("TexAnim_Control");
    LBLevel_Record.texOp = op;
    LBLevel_Record.texAnim = animation;
}

void AnimInstance_SetPlaying(const char* name, int32_t on) {
    QoSeamCall("AnimInstance_SetPlaying");
    // A null name is recorded as an empty one, and the copy is bounded by the record's buffer.
    QoStrNCpy(LBLevel_Record.animName, name ? name : "", int(sizeof LBLevel_Record.animName));
    LBLevel_Record.animOn = on;
}

void Special_SetAnimTime(const QoHSpecial*, float time) {
    QoSeamCall("Special_SetAnimTime");
    LBLevel_Record.specialTime = time;
}

void EdObject_SetVisible(void* object, int32_t on) {
    QoSeamCall("EdObject_SetVisible");
    LBLevel_Record.edObject = object;
    LBLevel_Record.edVisible = on;
}

void LBLevelSeamsResetForTests() { LBLevel_Record = LBLevelRecord{}; }
