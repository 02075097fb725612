// The mixer gizmos' potion records as the drink effects read them: a recipe
// of the potion table (its name, default time, effect kind and the start and
// end callbacks the game fills) and a mixture made from it at a mixer. The
// potion-table reader calls the game's recipe callback once per recipe read.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct Mixture;

// A drink's start or end routine: (the drinker, the mixture drunk).
using MixEffectFn = void (*)(GameObject* character, Mixture* mixture);

constexpr int32_t kMixRecipeNameSize = 32;

struct MixRecipe {
    char name[kMixRecipeNameSize] = {};  // zero-terminated
    float defaultTime = 0.0f;            // seconds; 0 or less: none given
    int32_t effectKind = 0;
    MixEffectFn start = nullptr;
    MixEffectFn end = nullptr;
};

// Mixture option bits.
enum : uint32_t {
    kMixtureZoneBound = 1u << 3,     // the effect is tied to the mixture's zone
    kMixtureEndsOutside = 1u << 4,   // leaving the zone ends it
    kMixtureRenewsInside = 1u << 5,  // inside the zone its time is renewed
};

struct Mixture {
    MixRecipe* recipe = nullptr;
    float time = 0.0f;  // seconds; 0 takes the recipe's default time
    float zoneRadius = 0.0f;
    QoVec zonePoint = {};
    int32_t kindFlag = 0;  // 1: the player's own choice
    uint32_t options = 0;  // kMixture... bits
};

// The potion-table reader's callback for each recipe read.
using MixRecipeCallback = void (*)(MixRecipe* recipe);
