// The vocabulary of the character definition files: the definition keyword
// table, the headlight block's table, and the lookups the keywords use.
#pragma once

#include <cstdint>

#include "davade/qofile/qofpar.h"

// Every keyword of a definition text; the handlers fill CharConfig_Context.
// Ended by a null keyword.
extern const QoFParCommand CharDef_Keywords[];

// ---- Definition keywords ----
