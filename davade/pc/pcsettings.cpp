#include "davade/pc/pcsettings.h"

constinit PCSettings g_pcSettings = {};

void PCSettingsResetForTests() { g_pcSettings = PCSettings{}; }
