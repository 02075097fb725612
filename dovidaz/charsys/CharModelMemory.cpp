/*
 * Holds the one shared record of character model memory figures and zeroes it for tests.
 */
#include "dovidaz/charsys/CharModelMemory.h"

CharModelMemory CharModel_Memory = {};

void CharModelMemoryResetForTests() { CharModel_Memory = {}; }
