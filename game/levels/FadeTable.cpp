/*
 * Defines the one shared transition table, which starts out zeroed.
 */
#include "game/levels/FadeTable.h"

constinit FadeTable Fade_Table = {};
