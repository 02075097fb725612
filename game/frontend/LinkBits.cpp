/*
 * Copies the link traversal's variant 2 flag rows into the link-kind registry, either all together
 * at set-up or one at a time by keyword. Both paths look a bit up before registering it, so they
 * can run in either order, and repeatedly, without adding a bit twice.
 */
#include "game/frontend/LinkBits.h"

#include "dovidaz/ai/LinkKinds.h"
#include "game/interactions/LinkTrav.h"

#include <cstring>

namespace {

// This game's rows of the link traversal's flag table (game variant 2).
const LinkTravFlagRow* LinkBitsRows(int32_t* count) { return LinkTrav_FlagTable(2, count); }

}  // namespace

void Game_RegisterAISettings() {
    int32_t count = 0;
    const LinkTravFlagRow* rows = LinkBitsRows(&count);
    for (int32_t i = 0; i < count; ++i)
        if (!AILinkKind_FindFlag(rows[i].bit))
            AILinkKind_Register(rows[i].displayName, rows[i].shortName, rows[i].bit, nullptr,
                                rows[i].value);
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
    // The registry is searched before the table, so a keyword already registered elsewhere answers
    // with its own flag.
    for (int32_t i = 0; i < AILinkKind_Count(); ++i)
        if (const AILinkKind* kind = AILinkKind_Get(i))
            if (std::strcmp(kind->keyword, keyword) == 0)
                return kind->flag;
    int32_t count = 0;
    const LinkTravFlagRow* rows = LinkBitsRows(&count);
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(rows[i].shortName, keyword) == 0) {
            // The bit may already be registered under another keyword; nothing is added then, but
            // the bit is still returned.
            if (!AILinkKind_FindFlag(rows[i].bit))
                AILinkKind_Register(displayName ? displayName : rows[i].displayName, keyword,
                                    rows[i].bit, nullptr, rows[i].value);
            return rows[i].bit;
        }
    return 0;
}
