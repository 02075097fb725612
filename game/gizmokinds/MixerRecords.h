// The potion records of the mixer gizmos: a potion of the potion table (its
// name, its ingredients with their counts, its effect time, effect kind and
// the apply and end callbacks the game's potion hook fills) and the mixture
// a mixer holds for the drink effects (the potion and the mixer's own effect
// time, area and options).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct Mixture;

// A drink's start or end routine: (the drinker, the mixture drunk).
using MixEffectFn = void (*)(GameObject* character, Mixture* mixture);

constexpr int32_t kMixRecipeNameSize = 32;
constexpr int32_t kMixRecipeIngredients = 4;

struct MixIngredient {
    char name[kMixRecipeNameSize] = {};  // an item type name, zero-terminated
    uint8_t count = 0;                   // items needed, at least 1
};

struct MixRecipe {
    char name[kMixRecipeNameSize] = {};  // zero-terminated; empty ends the table
    float defaultTime = 0.0f;            // seconds; 0 or less: none given
    int32_t effectKind = 0;
    MixEffectFn start = nullptr;  // applied when a character has drunk it
    MixEffectFn end = nullptr;    // when the effect runs out
    MixIngredient ingredients[kMixRecipeIngredients] = {};
    int32_t ingredientCount = 0;  // 0 to 4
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
