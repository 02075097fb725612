/*
 * Builds, runs and draws the shop in a level where extras are bought with coins. Creation places
 * the sold extras along a spline of the level scene, and one index then ties together an item, its
 * spin angle and its path point for drawing, selection and camera. Each update eases the motion
 * and handles one input; the drawing routines only read the result. Whether an item is locked,
 * buyable or owned is not stored in the shop but worked out on each request from the extras table
 * and the save. Drawing, the info panel and the camera need the shop's menu page to be open.
 */
#include "game/flow/ExtrasShop.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/Cheats.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gizmokinds/pickups/Curios.h"
#include "game/hud/ShopPanelSeams.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The path of that name among the level scene's baked splines; null when the
// scene has none, or when its point count does not fit its points.
const QoSceneSpline* ExtrasShop_findPath(const QoScene* scene, const char* name) {
    if (!scene || !scene->splines)
        return nullptr;
    for (int32_t i = 0; i < scene->splineCount; ++i) {
        const QoSceneSpline* path = &scene->splines[i];
        if (!path->name || QoStrICmp(path->name, name) != 0)
            continue;
        // The search ends at the first matching name: if that path fails this check, a later one
        // of the same name is not tried.
        if (!path->points || path->pointCount > path->pointCapacity)
            return nullptr;
        return path;
    }
    return nullptr;
}

// A missing path counts as 0 points, so loops and limits built on this need no null test.
int32_t ExtrasShop_pointCount(const QoSceneSpline* path) { return path ? path->pointCount : 0; }

// Points are packed as three floats each, so point 2 starts at float 6. Neither the path nor the
// index is checked; callers must bound both.
QoVec ExtrasShop_point(const QoSceneSpline* path, int32_t i) {
    const float* p = path->points + 3 * i;
    return QoVec{p[0], p[1], p[2]};
}

// The shop's own extras: a record that is neither always available nor a
// suit upgrade, and a save index.
bool ExtrasShop_sold(const ExtraEntry* entry) {
    return entry->record && !(entry->record->flags & (kCheatAlwaysAvailable | kCheatSuitUpgrade)) &&
           entry->collectionSlot != -1;
}

// Frame time times a rate as a whole number of angle units, kept within the
// int range.
int32_t ExtrasShop_spinStep(float frameTime) {
    const float step = frameTime * float(kExtrasShopSpinRate);
    // The negated comparison also catches NaN, which yields 0. The limit is the largest float
    // below 2^31, so the conversion to int cannot overflow.
    if (!(step > -2147483520.0f))
        return 0;
    return step < 2147483520.0f ? int32_t(step) : 2147483520;
}

// A slide of 0.5 gives 64 and a finished slide of 1 gives 128, which the info panel treats as full
// strength. NaN and negative slides give 0.
uint8_t ExtrasShop_alpha(float slide) {
    const float a = slide * 128.0f;
    if (!(a > 0.0f))
        return 0;
    return a < 255.0f ? uint8_t(a) : uint8_t(255);
}

// Null covers a missing display, an empty one and a selection out of range, so callers test only
// the result.
const ExtrasItem* ExtrasShop_currentItem(const ExtrasDisplay* d) {
    return d && d->items && d->current >= 0 && d->current < d->count ? &d->items[d->current]
                                                                     : nullptr;
}

}  // namespace

// ---- Allocation ------------------------------------------------------------------------

// Components of every kind share this allocation: 16-byte blocks suit them all.
void* ExtrasComponent::operator new(std::size_t size) noexcept {
    // Because this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor. ExtrasShop_Create relies on that when it tests the display.
    MemoryManager* pool = g_frameworkPool;
    return pool ? pool->AllocMem(int32_t(size), 16) : nullptr;
}

void ExtrasComponent::operator delete(void* block, std::size_t size) noexcept {
    if (MemoryManager* pool = g_frameworkPool)
        pool->FreeMem(block, int32_t(size));
}

// ---- The display -----------------------------------------------------------------------

ExtrasDisplay::ExtrasDisplay(WorldInfo* world) {
    QoScene* scene = world->levelScene;
    QoSpecialFind(ThingsScene, &shieldBase, "ShieldBase");
    shopCam = ExtrasShop_findPath(scene, "shop_cam");
    extrasPath = ExtrasShop_findPath(scene, "extras");

    const int32_t points = ExtrasShop_pointCount(extrasPath);
    // Each item needs its own path point, so the points cap the items: 12 points and 40 extras
    // allow at most 12.
    int32_t n = points < Extras_Count() ? points : Extras_Count();
    if (n > kExtrasShopMaxItems)
        n = kExtrasShopMaxItems;
    if (n > 0) {
        // Both arrays live in the level's arena, and nothing here frees them one by one.
        items = static_cast<ExtrasItem*>(QoArenaReserve(&world->arenaCursor, world->arenaEnd,
                                                        uint64_t(n) * sizeof(ExtrasItem), 16));
        spin = static_cast<uint16_t*>(QoArenaReserve(&world->arenaCursor, world->arenaEnd,
                                                     uint64_t(n) * sizeof(uint16_t), 16));
        // Items and angles are used as a pair, so if either reservation fails both are dropped and
        // the shop stays empty.
        if (!items || !spin) {
            items = nullptr;
            spin = nullptr;
            n = 0;
        }
    }
    // Extras that are not sold leave no gap, so an item's position differs from its table index,
    // which is why the item stores that index. Once n items are placed, further extras are left
    // out.
    for (int32_t e = 0; e < Extras_Count() && count < n; ++e) {
        const ExtraEntry* entry = Extras_Get(e);
        if (!entry || !ExtrasShop_sold(entry))
            continue;
        ExtrasItem& item = items[count];
        item = ExtrasItem{};
        item.price = entry->price;
        item.extra = e;
        // When the level scene lacks the extra's model, the shared scene's "heart" stands in.
        if (!QoSpecialFind(scene, &item.model, entry->modelName))
            QoSpecialFind(ThingsScene, &item.model, "heart");
        item.buyableModel = world->shopPlaceholder;
        item.lockedModel = world->shopPlaceholder;
        // The random part gives items different starting angles; r = 0.5 starts one at one and a
        // half times the base, cut to 16 bits.
        const float r = float(Rand16()) / 65535.0f;
        spin[count] = uint16_t(kExtrasShopSpinBase + int32_t(r * float(kExtrasShopSpinBase)));
        ++count;
    }

    // A new row starts where the height changes between two points that are
    // both off the ground; the last such point gives the row step.
    for (int32_t i = 1; i < points; ++i) {
        // Heights 2, 2, 2, 1, 1, 1 change at point 3, so up and down then move the selection by
        // three.
        const float y = ExtrasShop_point(extrasPath, i).y;
        const float before = ExtrasShop_point(extrasPath, i - 1).y;
        if (y != 0.0f && before != 0.0f && y != before)
            rowStep = i;
    }
}

// Anything that cannot be looked up counts as locked. Ownership is tested before the save, so an
// owned extra stays owned even when no save is loaded.
int32_t ExtrasItem_State(const ExtrasItem* item) {
    const SaveGameData* save = g_saveGameData;
    const ExtraEntry* entry = item ? Extras_Get(item->extra) : nullptr;
    if (!entry)
        return kExtrasItemLocked;
    if (entry->owned)
        return kExtrasItemOwned;
    if (entry->collectionSlot == -1 || !save)
        return kExtrasItemLocked;
    const SaveAreaRecord* record = save->Area(entry->collectionSlot);
    return record && (record->flags & kSaveAreaBonus2) ? kExtrasItemBuyable : kExtrasItemLocked;
}

// The result tells whether the item is owned after the attempt; too few coins leave it buyable and
// give false.
bool ExtrasDisplay_Buy(ExtrasDisplay* display, const ExtrasItem* item) {
    // An owned item stops here, so it cannot be charged twice. Passing this test also proves that
    // the table entry exists, so it is used below without a null check.
    if (!display || !item || ExtrasItem_State(item) != kExtrasItemBuyable)
        return false;
    ExtraEntry* entry = Extras_Get(item->extra);
    if (SaveGame_Coins() >= int64_t(item->price)) {
        // Widened to 64 bits before the minus sign, so an unsigned price cannot wrap.
        SaveGame_AddCoins(-int64_t(item->price));
        Sfx_Play(kExtrasShopBuySound, nullptr, 0);
        GameCam_JudderRandom(nullptr);
        Rumble_AllPlayers(0.0f, 0.0f, kExtrasShopRumbleTicks);
        entry->owned = 1;
        // A record with the unlisted bit is switched on as soon as it is bought.
        if (entry->record && (entry->record->flags & kCheatUnlisted))
            entry->current = 1;
    }
    return ExtrasItem_State(item) == kExtrasItemOwned;
}

// True only when back is the input acted on. The bits are tested in a fixed order and the first
// one set wins, so right together with accept only moves the selection.
bool ExtrasDisplay_HandleInput(ExtrasDisplay* display, const ExtrasShopInput* input) {
    if (!display)
        return false;
    ExtrasDisplay& d = *display;
    // The easing scales its rate by the frame time itself.
    d.slide = LerpFrameScaled(d.slide, 1.0f, 35.0f);
    // Brings the info text back to its normal size after an accept has changed it.
    d.bounce = LerpFrameScaled(d.bounce, 1.0f, 100.0f);
    const ExtrasItem* item = ExtrasShop_currentItem(&d);
    // Only the selected item turns; the others keep their angle. The sum wraps at 65536, so 65000
    // plus 1000 becomes 464.
    if (item)
        d.spin[d.current] =
            uint16_t(d.spin[d.current] + uint16_t(uint32_t(ExtrasShop_spinStep(GameFrameTime))));
    // Without input the easing and spin above have still run, but nothing is selected or bought.
    const uint32_t flags = input ? input->flags : 0;
    const int32_t last = d.count > 0 ? d.count - 1 : 0;
    // The selection stops at the ends and does not wrap: with 7 items, item 5 selected and a row
    // step of 3, down asks for 8 and gets 6. The slide restarts even if the selection stays put,
    // so the info text fades in again.
    auto move = [&](int32_t to) {
        d.current = to < 0 ? 0 : to > last ? last : to;
        d.slide = 0.0f;
        return false;
    };
    if (flags & kExtrasInputRight)
        return move(d.current + 1);
    if (flags & kExtrasInputLeft)
        return move(d.current - 1);
    if (flags & kExtrasInputUp)
        return move(d.current - d.rowStep);
    if (flags & kExtrasInputDown)
        return move(d.current + d.rowStep);
    if (flags & kExtrasInputAccept) {
        // Set whether or not the purchase succeeds, so a refused accept also shows a reaction.
        d.bounce = kExtrasShopAcceptBounce;
        // A bought item returns to angle 0; a failed purchase leaves its angle alone.
        if (item && ExtrasDisplay_Buy(&d, item))
            d.spin[d.current] = 0;
        return false;
    }
    return (flags & kExtrasInputBack) != 0;
}

// ---- The shop --------------------------------------------------------------------------

void ExtrasShop_SnapshotSave(ExtrasShop* shop) {
    if (!shop)
        return;
    // Without a live save the copy is zeroed, so it never holds leftover memory.
    if (const SaveGameData* live = g_saveGameData)
        std::memcpy(shop->save.bytes, live->bytes, sizeof shop->save.bytes);
    else
        std::memset(shop->save.bytes, 0, sizeof shop->save.bytes);
}

void ExtrasShop_Create(WorldInfo* world) {
    // A world that already has a shop keeps it, so a repeated call does not replace it and lose
    // the first.
    if (!world || world->extrasShop)
        return;
    ExtrasShop* shop = new ExtrasShop;
    if (!shop)
        return;
    shop->display = nullptr;
    shop->componentCount = 0;
    ExtrasShop_SnapshotSave(shop);
    shop->components = static_cast<ExtrasComponent**>(
        QoArenaReserve(&world->arenaCursor, world->arenaEnd,
                       kExtrasShopComponents * sizeof(ExtrasComponent*), alignof(void*)));
    ExtrasDisplay* display = shop->components ? new ExtrasDisplay(world) : nullptr;
    if (!display) {
        delete shop;
        return;
    }
    // ExtrasShop_Free deletes every slot, so the unused ones must be null; deleting null does
    // nothing.
    for (int32_t i = 0; i < kExtrasShopComponents; ++i)
        shop->components[i] = nullptr;
    shop->componentCount = kExtrasShopComponents;
    shop->components[kExtrasShopDisplaySlot] = display;
    shop->display = display;
    // Published last, so the world never points to a half-built shop.
    world->extrasShop = shop;
}

void ExtrasShop_Free(WorldInfo* world) {
    ExtrasShop* shop = world ? world->extrasShop : nullptr;
    if (!shop)
        return;
    for (int32_t i = 0; i < shop->componentCount; ++i) {
        delete shop->components[i];
        shop->components[i] = nullptr;
    }
    // The display is the same object as one of the component slots and went with them, so it is
    // only cleared here, not deleted again.
    shop->display = nullptr;
    delete shop;
    world->extrasShop = nullptr;
}

bool ExtrasShop_PageOpen() { return ApiMenu_CurrentPageId() == kExtrasShopPage; }

bool ExtrasShop_IsOpen(const ExtrasShop* shop) { return shop && ExtrasShop_PageOpen(); }

// Unlike the drawing routines this does not ask whether the page is open, so the caller decides
// when input counts.
bool ExtrasShop_Update(ExtrasShop* shop, const ExtrasShopInput* input) {
    return shop && ExtrasDisplay_HandleInput(shop->display, input);
}

void ExtrasShop_Draw(const ExtrasShop* shop) {
    const ExtrasDisplay* d = shop ? shop->display : nullptr;
    if (!d || !ExtrasShop_PageOpen())
        return;
    // The constructor never makes more items than the path has points, so the path exists and
    // index i is valid whenever this loop runs.
    for (int32_t i = 0; i < d->count; ++i) {
        const ExtrasItem& item = d->items[i];
        const QoHSpecial* model = &item.lockedModel;
        float fade = kExtrasShopLockedFade;
        switch (ExtrasItem_State(&item)) {
            case kExtrasItemBuyable:
                model = &item.buyableModel;
                fade = 1.0f;
                break;
            case kExtrasItemOwned:
                model = &item.model;
                fade = 1.0f;
                break;
            default:
                break;
        }
        // A turn about the vertical axis, with the position in the fourth row; angle 0 leaves the
        // model unturned.
        const float s = QoSinAng(d->spin[i]);
        const float c = QoCosAng(d->spin[i]);
        QoMtx m = {};
        m.m[0][0] = c;
        m.m[0][2] = -s;
        m.m[1][1] = 1.0f;
        m.m[2][0] = s;
        m.m[2][2] = c;
        const QoVec at = ExtrasShop_point(d->extrasPath, i);
        m.m[3][0] = at.x;
        m.m[3][1] = at.y;
        m.m[3][2] = at.z;
        m.m[3][3] = 1.0f;
        if (QoSpecialExists(model)) {
            QoRndrDrawInstanceFaded(model, &m, fade, nullptr);
            QoRndrDrawInstanceFaded(model, &m, fade, nullptr);
        }
    }
}

void ExtrasShop_DrawInfo(const ExtrasShop* shop) {
    const ExtrasDisplay* d = shop ? shop->display : nullptr;
    const ExtrasItem* item = ExtrasShop_currentItem(d);
    if (!item || !ExtrasShop_PageOpen())
        return;
    const HudShopPanelLayout& panel = Hud_ShopPanel;
    const int32_t state = ExtrasItem_State(item);
    const ExtraEntry* entry = Extras_Get(item->extra);
    const char* name = entry && entry->record ? entry->record->displayText : nullptr;
    const uint8_t alpha = ExtrasShop_alpha(d->slide);
    // Skips null text, so an extra without a record shows no name but keeps the rest of its panel.
    auto print = [&](const char* text, float y, float scale, uint8_t r, uint8_t g, uint8_t b) {
        if (text)
            ApiText_PrintWrapped(text, panel.x, y, 0.0f, scale, scale, 0, 1, r, g, b,
                                 panel.wrapWidth, 0, nullptr, 0, alpha, 0);
    };
    // An owned extra has no second line, so its name sits midway: lines at 0.2 and 0.4 put it at
    // 0.3.
    if (state == kExtrasItemOwned) {
        const float scale = 0.8f * d->bounce;
        print(name, 0.5f * (panel.firstLine + panel.secondLine), scale, 255, 255, 255);
    } else {
        const float scale = 0.6f * d->bounce;
        print(name, panel.firstLine, scale, 255, 255, 255);
        if (state == kExtrasItemLocked) {
            print(g_zuboapiText.GetText(kExtrasShopLockedText), panel.secondLine, scale, 255, 0, 0);
        } else {
            // A 32-bit price has at most 10 digits, so 16 bytes hold it with its null.
            char price[16];
            std::snprintf(price, sizeof price, "%u", unsigned(item->price));
            print(price, panel.secondLine, 1.2f, 255, 191, 0);
            // The icon takes its opacity as a fraction, so the text's 128 becomes 1.0 and both
            // fade in together.
            Pickups_DrawIcon(item->price, panel.iconX, panel.secondLine, 1.2f, 0,
                             float(alpha) / 128.0f, 255, 191, 0);
        }
    }
    // Passes -1 in place of the buy text unless the item can be bought.
    Hud_DrawButtonPrompts(kExtrasShopAcceptPrompt, kExtrasShopBackPrompt,
                          state == kExtrasItemBuyable ? kExtrasShopBuyText : -1);
}

bool ExtrasShop_GetCamera(const ExtrasShop* shop, QoVec* position, QoVec* target) {
    const ExtrasDisplay* d = shop ? shop->display : nullptr;
    // A camera path with a single point is refused, although only the first point is read. On
    // false neither output has been written.
    if (!d || !position || !target || !ExtrasShop_PageOpen() ||
        ExtrasShop_pointCount(d->shopCam) <= 1)
        return false;
    *position = ExtrasShop_point(d->shopCam, 0);
    // Without a path point for the selection, the target keeps the caller's value while the
    // position is still set and the result is still true.
    if (d->current >= 0 && d->current < ExtrasShop_pointCount(d->extrasPath))
        *target = ExtrasShop_point(d->extrasPath, d->current);
    return true;
}
