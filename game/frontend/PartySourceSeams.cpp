/*
 * Holds the party source words. The entries start zeroed, so an empty entry's type is 0, not -1.
 */
#include "game/frontend/PartySourceSeams.h"

constinit PartySource PartySource_Current = {{-1, -1}, {}};
constinit uint8_t PartySource_Override = 0;
constinit int32_t CharSelect_State = 0;

void PartySourceSeamsResetForTests() {
    PartySource_Current = {{-1, -1}, {}};
    PartySource_Override = 0;
    CharSelect_State = 0;
}
