// Character capabilities by name: the capability bits of a character are the
// bits of the AI navigation's link flags, so a script names a capability by
// the name its link flag was registered with (dovidaz/ai/LinkKinds.h).
#pragma once

#include <cstdint>

// The flag registered for that link-flag name (any case); 0 for a null
// name, the empty name and any other word.
uint32_t Capability_FromName(const char* name);
