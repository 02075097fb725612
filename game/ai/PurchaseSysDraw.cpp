// The drawing of the purchase prompts: the picture, the hint, the button,
// the name, the price and the offer's button line, each when its prompt
// flag is set.
#include "davade/pc/qopadrumble.h"
#include "davade/qofile/qolangtext.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/ai/PurchaseSys.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CondCutsceneSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameViews.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"
#include "game/hud/RewardGridSeams.h"
#include "game/levels/CharIcons.h"
#include "game/levels/leveldata.h"
#include "game/progress/CharNameText.h"
#include "game/progress/CollectionSeams.h"

#include <algorithm>
#include <cstdint>

namespace {

// The y range is not symmetric: a kept prompt may go to 0.59 one way but only to -0.52 the other.
constexpr float kPromptClampX = 0.6f;
constexpr float kPromptClampYLow = -0.52f;
constexpr float kPromptClampYHigh = 0.59f;

// The layout: offsets from the prompt's point in units of its scale.
constexpr float kPromptPictureScale = 0.12f;
constexpr float kPromptHintOffsetX = 0.05f;
// Offsets are multiplied by the prompt's scale, so the parts draw together as it shrinks: at scale
// 0.5 the button's y is 0.03 less than the point's, not 0.06.
constexpr float kPromptButtonOffsetY = -0.06f;
constexpr float kPromptNameOffsetY = 0.08f;
constexpr float kPromptPriceOffsetY = -0.08f;
constexpr float kPromptOfferOffsetY = -0.14f;
constexpr float kPromptTextScale = 0.5f;
constexpr int32_t kPromptJustifyCentre = 1;

// True only in game states 10 and 11, on a level with the hub flag and with no cutscene playing. A
// missing world or level counts as not in the hub.
bool Purchase_inHubPlay() {
    if (GameViews_GameState != 10 && GameViews_GameState != 11)
        return false;
    const WorldInfo* w = WorldInfo_Current;
    return w && w->level && (w->level->flags & kLevelFlagHub) && !CutsceneQueue_Playing();
}

}  // namespace

QoVec PurchaseSys_ClampPrompt(QoVec point) {
    point.x = std::clamp(point.x, -kPromptClampX, kPromptClampX);
    point.y = std::clamp(point.y, kPromptClampYLow, kPromptClampYHigh);
    return point;
}

// The message supplies everything that varies: content is the character or crate, userWord1 the
// prompt flags and ownerValue the scale. The camera and the last argument are not used.
void PurchaseSys_DrawPrompt(const QoCamera*, GameMessage* message, const QoVec* point, float) {
    const PurchaseSys* s = PurchaseSys_Current;
    if (!s || !message || !point || !message->content || !Purchase_inHubPlay())
        return;
    const GameObject* c = static_cast<const GameObject*>(message->content);
    const uint32_t flags = message->userWord1;
    const float scale = message->ownerValue;
    // The scale doubles as the opacity, so a prompt fades as it shrinks: 0.5 gives alpha 127. The
    // clamp comes before the cast because a scale above 1 would not fit the byte; the sizes below
    // still use the unclamped scale.
    const uint8_t alpha = uint8_t(std::clamp(scale, 0.0f, 1.0f) * 255.0f);
    const QoVec at = (flags & kPromptKeepOn) ? PurchaseSys_ClampPrompt(*point) : *point;
    const bool crate = PurchaseSys_IsCrate(c);
    // A crate whose name yields a number below 1 is treated as crate 1, and 0 is kept for what is
    // not a crate. From here on a null row means that the character's own type supplies the
    // picture, name and price.
    const int32_t crateNumber = crate ? std::max(1, Crate_NumberFromName(c->ai.name)) : 0;
    const CrateRow* row = Crate_Row(crateNumber);
    const float text = kPromptTextScale * scale;

    if (flags & kPromptPicture) {
        if (row)
            Icons_DrawCharacter(-1, nullptr, at.x, at.y, at.z, kPromptPictureScale * scale,
                                row->icon, 0.0f, scale, false, nullptr, false);
        else
            Icons_DrawCharacter(c->typeIndex, nullptr, at.x, at.y, at.z,
                                kPromptPictureScale * scale, -1, scale, scale, true, nullptr,
                                false);
    }
    if (flags & kPromptQuery)
        ApiText_Print("?", at.x + kPromptHintOffsetX * scale, at.y, at.z, text, text, 0,
                      kPromptJustifyCentre, 255, 255, 255, alpha);
    if (flags & kPromptButton) {
        // The pushed device applies to this one print. The pop has to follow on every path, or
        // later button text would be drawn for the wrong device.
        QoInputPushPromptDevice((flags & kPromptDevice1) ? 1 : 0);
        ApiText_Print("[[circle]]", at.x, at.y + kPromptButtonOffsetY * scale, at.z, text, text, 0,
                      kPromptJustifyCentre, 255, 255, 255, alpha);
        QoInputPopPromptDevice();
    }
    if (flags & kPromptName) {
        const char* name = row ? RewardGrid::Name(row->reward) : Char_GetNameText(c->typeIndex);
        if (name)
            ApiText_Print(name, at.x, at.y + kPromptNameOffsetY * scale, at.z, text, text, 0,
                          kPromptJustifyCentre, 255, 255, 255, alpha);
    }
    if (flags & kPromptPrice) {
        const int64_t price = row ? int64_t(Crate_Price(crateNumber))
                                  : Collection_GetPrice(c->typeIndex, currentAreaIndex);
        // A refused purchase makes the price swell and redden, then settle as the timer runs down
        // to 0: at 1 it is 1.2 times the size and pure red, at 0.5 it is 1.1 times with green and
        // blue at 127, at 0 plain white.
        const float pulse = std::clamp(s->refusalTimer, 0.0f, 1.0f);
        // A negative price shows no figure; cast to unsigned it would print as a huge number. The
        // offer line below is drawn either way.
        if (price >= 0) {
            char digits[kQoFormatUInt64Chars];
            FormatUInt64(uint64_t(price), digits);
            const float priceScale = text * (1.0f + 0.2f * pulse);
            const uint8_t fade = uint8_t(255.0f * (1.0f - pulse));
            ApiText_Print(digits, at.x, at.y + kPromptPriceOffsetY * scale, at.z, priceScale,
                          priceScale, 0, kPromptJustifyCentre, 255, fade, fade, alpha);
        }
        ApiText_Print(s->offerText ? s->offerText : kPurchaseOfferFallback, at.x,
                      at.y + kPromptOfferOffsetY * scale, at.z, text, text, 0, kPromptJustifyCentre,
                      255, 255, 255, alpha);
    }
}
