/*
 * Runs the link set-up for a single variant and answers link checks with the variant number.
 */
#include "game/frontend/VariantLinks.h"

#include "davade/qocore/qoseams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/LinkBits.h"

void Variant12_LinkKeywordSetUp(int32_t) {
    // Repeated runs add no duplicate bits.
    if (GameVariant == kGameVariantTavi2)
        Game_RegisterAISettings();
}

uint32_t Variant_LinkCheck(GameObject*) {
    QoSeamCall("Variant_LinkCheck");
    return uint32_t(GameVariant);
}
