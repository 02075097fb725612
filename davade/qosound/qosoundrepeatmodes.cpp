/*
 * Fills the repeat-mode name table from constant rows at start-up; until QoSoundRepeatModesInit
 * has run, the table is all zero.
 */
#include "davade/qosound/qosoundrepeatmodes.h"

constinit QoNameTableEntry QoSoundRepeatModeTable[kQoSoundRepeatModes + 1] = {};

namespace {

constexpr QoNameTableRow kQoSoundRepeatModeRows[kQoSoundRepeatModes] = {
    {0, "NOREPEAT"}, {1, "SOMEREPEAT"}, {2, "LINEAR"}, {3, "PINGPONG"}};

}  // namespace

void QoSoundRepeatModesInit() {
    QoNameTableFill(QoSoundRepeatModeTable, kQoSoundRepeatModeRows, kQoSoundRepeatModes, 0);
}
