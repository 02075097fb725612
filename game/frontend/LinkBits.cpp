#include "game/frontend/LinkBits.h"

#include "dovidaz/ai/LinkKinds.h"

namespace {

struct LinkBitsName {
    const char* name;
    uint32_t flag;
};

constexpr LinkBitsName kLinkBitsNames[] = {
    {"Jump", kGameLinkJump},
    {"DoubleJump", kGameLinkDoubleJump},
    {"HighJump", kGameLinkHighJump},
    {"BigJump", kGameLinkBigJump},
    {"Grapple", kGameLinkGrapple},
    {"WhipSwing", kGameLinkWhipSwing},
    {"Climb", kGameLinkClimb},
    {"LedgeMove", kGameLinkLedgeMove},
    {"UseHatch", kGameLinkUseHatch},
    {"NoDestCheck", kGameLinkNoDestCheck},
    {"JumpNow", kGameLinkJumpNow},
    {"DontJumpNow", kGameLinkDontJumpNow},
    {"ForGoodies", kGameLinkForGoodies},
    {"ForBaddies", kGameLinkForBaddies},
};

}  // namespace

void Game_RegisterAISettings() {
    for (const LinkBitsName& bit : kLinkBitsNames)
        if (!AILinkKind_FindFlag(bit.flag))
            AILinkKind_Register(bit.name, bit.name, bit.flag, nullptr, 0);
    AIGraph_SetBaseLinkFlags(0);
    AIGraph_SetJumpLinkFlags(kGameLinkJump);
    AIGraph_SetDoubleJumpLinkFlags(kGameLinkDoubleJump, kGameLinkDoubleJumpHeight);
    AIGraph_SetHighJumpLinkFlags(kGameLinkHighJump, kGameLinkHighJumpHeight);
    AIGraph_SetBigJumpLinkFlags(kGameLinkBigJump);
    AIGraph_SetExclusiveLinkMaskA(kGameLinkForGoodies);
    AIGraph_SetExclusiveLinkMaskB(kGameLinkForBaddies);
}
