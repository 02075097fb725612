/*
 * Holds the one settings record and its start-up values.
 */
#include "physics/collision/pholmsettings.h"

namespace {

// The values are matched to the fields of PholmSettings by position, so a change to the field
// order there must be repeated here.
constexpr PholmSettings kPholmSettingsDefaults = {
    0.01f,
    0.0f,
    0xFFFF,
    0,
    0.05f,
    1,
    0.1f,
    {{{1.0f, 0.0f, 0.0f, 0.0f},
      {0.0f, 1.0f, 0.0f, 0.0f},
      {0.0f, 0.0f, 1.0f, 0.0f},
      {0.0f, 0.0f, 0.0f, 1.0f}}},
    1.0f / 30.0f,
    0,
    1,
    1.0f,
    0,
    0,
    0,
    nullptr,
    0.3f,
    0,
    0.2f,
    0.3f,
    0.001f,
    0.5f,
    0.5f,
    1.5707895f,
    0,
    0.9f,
    1.0f,
    0.2f,
    0,
    0.6f,
    0,
    0,
};

}  // namespace

constinit PholmSettings g_pholmSettings = kPholmSettingsDefaults;

// This also drops the callback object.
void PholmSettings_ResetForTests() { g_pholmSettings = kPholmSettingsDefaults; }
