/*
 * Gives the progress hook an empty body, so calling it changes nothing.
 */
#include "game/ai/progresshook.h"

void ProgressHook_Nop() {}
