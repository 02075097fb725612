// The extras shop of a hub level: the extras the player may buy with pegs,
// laid out one per point of the level scene's "extras" path in rows, browsed
// with the menu input while the shop's menu page (18) is on top, and seen
// through a fixed camera standing at the first point of the "shop_cam" path.
//
// The level's callbacks create the shop when the level is set up, update and
// draw it while its page is on top and free it when the level is released.
// The item set is fixed when the shop is made: buying changes only the pegs,
// the unlocked-extras bits and the active flags of the extras table.
//
// The shop keeps a full copy of the save data as the before-image for change
// checks; the buyable test reads the live save data, and every index that
// leads from an item into the extras table or into the save data is checked
// again where it is used. Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/flow/savegamedata.h"

#include <cstddef>
#include <cstdint>

struct QoSceneSpline;
struct QoVec;
struct WorldInfo;

constexpr int32_t kExtrasShopPage = 18;
constexpr int32_t kExtrasShopComponents = 7;
constexpr int32_t kExtrasShopDisplaySlot = 2;  // the third component holds the display
constexpr int32_t kExtrasShopMaxItems = 255;   // the item count is one byte
constexpr int32_t kExtrasShopBuySound = 276;
constexpr int32_t kExtrasShopRumbleTicks = 2;
constexpr int32_t kExtrasShopLockedText = 99;
constexpr int32_t kExtrasShopBuyText = 239;
constexpr int32_t kExtrasShopAcceptPrompt = 29;
constexpr int32_t kExtrasShopBackPrompt = 26;
constexpr float kExtrasShopLockedFade = 0.15f;
constexpr float kExtrasShopAcceptBounce = 1.2f;
// Each item starts turned by 10922 + (r / 65535) x 10922 (60 to 120
// degrees) for a random r, and the current item turns a quarter turn a
// second.
constexpr int32_t kExtrasShopSpinBase = 10922;
constexpr int32_t kExtrasShopSpinRate = 16384;

// The menu input the shop reads: the first flag set decides.
enum : uint32_t {
    kExtrasInputRight = 0x01,
    kExtrasInputLeft = 0x02,
    kExtrasInputUp = 0x04,
    kExtrasInputDown = 0x08,
    kExtrasInputAccept = 0x10,
    kExtrasInputBack = 0x20,
};
struct ExtrasShopInput {
    uint32_t flags;
};

// An item's state: locked, may be bought, bought.
enum : int32_t {
    kExtrasItemLocked = 0,
    kExtrasItemBuyable = 1,
    kExtrasItemOwned = 2,
};

struct ExtrasItem {
    uint32_t price;           // in pegs
    QoHSpecial model;         // the extra's own model
    QoHSpecial buyableModel;  // shown while it may be bought
    QoHSpecial lockedModel;   // shown while it is locked
    int32_t extra;            // its index in the extras table
};

// A part of the shop kept in its component table; components come from the
// framework pool and go back to it with their own size.
class ExtrasComponent {
public:
    virtual ~ExtrasComponent() = default;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;
};

class ExtrasDisplay : public ExtrasComponent {
public:
    // Builds the display of the world's level (see ExtrasShop_Create); the
    // items and their angles are cut from the world's level arena.
    explicit ExtrasDisplay(WorldInfo* world);

    const char* name = "Extras";
    QoHSpecial shieldBase = {};  // "ShieldBase" of the shared things scene
    ExtrasItem* items = nullptr;
    uint16_t* spin = nullptr;  // the items' 16-bit spin angles
    uint8_t count = 0;
    float slide = 1.0f;
    float bounce = 1.0f;
    int32_t current = 0;
    int32_t rowStep = 1;
    const QoSceneSpline* extrasPath = nullptr;  // "extras": one point per item
    const QoSceneSpline* shopCam = nullptr;     // "shop_cam"
};

struct ExtrasShop {
    FRAMEWORK_CLASS_ALLOCATION(ExtrasShop, g_frameworkPool)

    ExtrasDisplay* display;
    ExtrasComponent** components;  // kExtrasShopComponents slots, from the level arena
    int32_t componentCount;
    SaveGameData save;  // the copy of the save data: the before-image for change checks
};

// Makes the world's shop when it has none: the shop from the framework pool,
// its component table from the level arena, the display in the third slot,
// and the copy of the save data taken. Without the pool, or when the arena
// cannot hold the table or the pool the display, the world keeps no shop.
void ExtrasShop_Create(WorldInfo* world);
// Frees the world's shop (the set component slots, then the shop) and clears
// the world's pointer. Nothing for a world without one.
void ExtrasShop_Free(WorldInfo* world);
// Copies the live save data into the shop's copy (a cleared copy without
// live save data).
void ExtrasShop_SnapshotSave(ExtrasShop* shop);

// True while the shop's page is on top of the menu stack.
bool ExtrasShop_PageOpen();
// True when the shop exists and its page is on top.
bool ExtrasShop_IsOpen(const ExtrasShop* shop);

// One frame of the shop's input: ExtrasDisplay_HandleInput. True when the
// player leaves the shop.
bool ExtrasShop_Update(ExtrasShop* shop, const ExtrasShopInput* input);
// The items, and the text panel of the current item; only while the page is
// on top.
void ExtrasShop_Draw(const ExtrasShop* shop);
void ExtrasShop_DrawInfo(const ExtrasShop* shop);
// While the page is on top and "shop_cam" has more than one point: its first
// point as the position and the current item's point of "extras" as the
// target; true then. False (nothing written) otherwise.
bool ExtrasShop_GetCamera(const ExtrasShop* shop, QoVec* position, QoVec* target);

// The item's state, read afresh each call: owned when its extra's unlocked
// bit is set; buyable when its save index names an area record of the live
// save data (g_saveGameData) whose bonus 2 bit is set; locked otherwise, and
// for an index outside the extras table or the area records, or without live
// save data.
int32_t ExtrasItem_State(const ExtrasItem* item);

// Eases the slide and the bounce, turns the current item, and acts on the
// first input flag set: the four moves (clamped to the items; the slide
// starts again from 0), accept (bounce 1.2 and a purchase; a bought item
// stops turning) and back (true).
bool ExtrasDisplay_HandleInput(ExtrasDisplay* display, const ExtrasShopInput* input);
// Buys the item when it may be bought and the pegs cover its price: the pegs
// are spent, sound 276 plays, the camera judders, every pad rumbles, the
// extra's unlocked bit is set and, for a record with kCheatUnlisted, its
// active flag. True when the item is then owned.
bool ExtrasDisplay_Buy(ExtrasDisplay* display, const ExtrasItem* item);
