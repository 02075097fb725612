#include "game/frontend/LinkBits.h"

#include "dovidaz/ai/LinkKinds.h"

#include <cstring>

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

uint32_t AiLinkFlag_Register(const char* keyword, const char* displayName) {
    if (!keyword)
        return 0;
    for (int32_t i = 0; i < AILinkKind_Count(); ++i)
        if (const AILinkKind* kind = AILinkKind_Get(i))
            if (std::strcmp(kind->keyword, keyword) == 0)
                return kind->flag;
    for (const LinkBitsName& bit : kLinkBitsNames)
        if (std::strcmp(bit.name, keyword) == 0) {
            if (!AILinkKind_FindFlag(bit.flag))
                AILinkKind_Register(displayName ? displayName : keyword, keyword, bit.flag, nullptr,
                                    0);
            return bit.flag;
        }
    return 0;
}
