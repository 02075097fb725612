#include "game/interactions/PlayerPads.h"

#include "davade/pc/qoinput.h"
#include "davade/pc/qoinputbind.h"
#include "davade/pc/qoinputseams.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopadrumble.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Framework/FadeBase.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharInput.h"
#include "game/characters/CharStartSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/interactions/GameMusic.h"
#include "game/levels/GamePause.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr PlayerPadWords kPlayerPadWordsStart = {0, 0, 0, 0, 1, 0, 0, 0, 0, {-1, -1}};

// Stick bytes run 0 to 255 around 127.5; beyond 85 either way a direction
// shows.
constexpr float kPlayerPadsCentre = 127.5f;
constexpr float kPlayerPadsDirection = 85.0f;
// Keys of the pause (PC scan codes).
constexpr int32_t kPlayerPadsKeyEscape = 0x01;
constexpr int32_t kPlayerPadsKeyBackspace = 0x0E;
constexpr int32_t kPlayerPadsKeyPause = 0xC5;
// Level flags of the idle rules and the pad-loss pause.
constexpr uint32_t kPlayerPadsIdleLevelFlags = 0x4E0;  // intro, 0x40, outro, status
constexpr uint32_t kPlayerPadsLossLevelFlags = 0xE0;
constexpr uint32_t kPlayerPadsIntroLevel = 0x20;
// A character moving faster than this share of its run speed is not idle.
constexpr float kPlayerPadsIdleSpeedShare = 0.05f;
// Turn-rate windows (16-bit angles) and the stick turn that counts as a change.
constexpr int32_t kPlayerPadsTurnWindowWide = 0x6AAA;
constexpr int32_t kPlayerPadsTurnWindow = 0x2000;
constexpr int32_t kPlayerPadsStickTurn = 0x2000;

// The keys of the pause as they were at the last update: a pause asks for a
// key going down, not a key held.
constinit uint8_t PlayerPads_keyWasDown[3] = {};
// Set once the boot gave player 0 its devices (the late pads join it).
constinit uint8_t PlayerPads_bootPlayer = 0;
// The last pad line written: held buttons and the left stick's directions
// (all bits set: none written yet).
constinit uint32_t PlayerPads_lastRecord[2] = {~0u, ~0u};

GameObject* PlayerPads_character(int32_t slot) {
    return slot >= 0 && slot < kPlayerSlots ? PlayerCharacters[slot] : nullptr;
}

PadInput* PlayerPads_recordOf(const GameObject* ch) { return ch ? ch->input : nullptr; }

bool PlayerPads_playerControlled(const GameObject* ch) {
    return ch && (ch->charFlags & kCharFlagPlayerControlled);
}

bool PlayerPads_enginePadPresent(const QoPad* pad) { return pad && (pad->flags & kQoPadPresent); }

WorldInfo* PlayerPads_world(WorldInfo* world) { return world ? world : WorldInfo_Current; }

const LevelData* PlayerPads_level(const WorldInfo* world) { return world ? world->level : nullptr; }

bool PlayerPads_hookHandles(WorldInfo* world) {
    return PlayerPad_Hook && PlayerPad_Hook(PlayerPads_world(world)) != 0;
}

bool PlayerPads_isTitles(const LevelData* level) {
    return level && (level->flags & kLevelFlagTitles);
}

bool PlayerPads_isCredits(const LevelData* level) {
    return level && QoStrICmp(level->file, "credits") == 0;
}

bool PlayerPads_menuOpen() { return ApiMenu_CurrentPageId() >= 0; }

bool PlayerPads_lossPageShows() {
    const int32_t page = ApiMenu_CurrentPageId();
    return page >= 0 &&
           (page == PlayerPad_Words.lossPages[0] || page == PlayerPad_Words.lossPages[1]);
}

bool PlayerPads_cutscene() { return Cutscene_IsPlaying(0) || PlayerPad_Words.cutsceneStart; }

bool PlayerPads_levelChangePending() { return levelExitRequested || nextLevel; }

bool PlayerPads_transitionRuns() {
    const FadeBase* fade = Fade_GetCurrent();
    return fade && fade->active && fade->rate != 0.0f;
}

bool PlayerPads_cameraAllowsLoss() { return GameCam.mode == 0 || GameCam.mode == 3; }

// The number of players in the game: the first, and the second while it
// plays.
int32_t PlayerPads_activePlayers() { return Player2_Active ? 2 : 1; }

// Sets the direction bits of one stick (x and y bytes) into *bits.
uint32_t PlayerPads_stickBits(uint8_t x, uint8_t y) {
    uint32_t bits = 0;
    const float cx = float(x) - kPlayerPadsCentre;
    const float cy = float(y) - kPlayerPadsCentre;
    if (cx < -kPlayerPadsDirection)
        bits |= kPadInputStickLeft;
    else if (cx > kPlayerPadsDirection)
        bits |= kPadInputStickRight;
    if (cy < -kPlayerPadsDirection)
        bits |= kPadInputStickUp;
    else if (cy > kPlayerPadsDirection)
        bits |= kPadInputStickDown;
    return bits;
}

// Step 3 of the update: slot p's idle timer.
void PlayerPads_idleTime(int32_t slot, int32_t mode, const LevelData* level) {
    PlayerRecord* record = Players_Get(slot);
    if (!record)
        return;
    const int32_t page = ApiMenu_CurrentPageId();
    const bool quiet = PlayerPads_cutscene() || GameCam.mode != 0 || PlayerPads_isTitles(level) ||
                       PlayerPads_isCredits(level) ||
                       (level && ((level->flags & kPlayerPadsIdleLevelFlags) ||
                                  !(level->flags & kLevelFlagPlay))) ||
                       (page >= 0 && !Game_Paused);
    if (quiet) {
        record->timer = 0.0f;
        return;
    }
    const GameObject* ch = PlayerPads_character(slot);
    if (!PlayerPads_playerControlled(ch)) {
        PlayerRecord_AddIdleTime(record);
        return;
    }
    const PadInput* pad = PlayerPads_recordOf(ch);
    const CharTypeData* data = CharType_Data(ch->type);
    const float dx = ch->pos.x - ch->prevPos.x;
    const float dy = ch->pos.y - ch->prevPos.y;
    const float dz = ch->pos.z - ch->prevPos.z;
    // distance / frame time above the limit, without the division.
    const float limit = kPlayerPadsIdleSpeedShare * (data ? data->runSpeed : 0.0f) * GameFrameTime;
    const bool moved = std::sqrt(dx * dx + dy * dy + dz * dz) > limit;
    const QoPad* engine = pad ? pad->enginePad : nullptr;
    const bool active = mode == kPlayerPadModeNone || ch->deadKind != 0 || ch->flickerTime > 0.0f ||
                        ch->tagCooldown > 0.0f || moved || (engine && engine->state.buttons) ||
                        (pad && (pad->leftBits || pad->stickMag != 0.0f));
    if (active)
        record->timer = 0.0f;
    else
        PlayerRecord_AddIdleTime(record);
}

// A key of the pause going down since the last update (index into the
// remembered keys).
bool PlayerPads_keyWentDown(int32_t index, int32_t key) {
    const bool down = QoInputKeyPressed(key) != 0;
    const bool went = down && !PlayerPads_keyWasDown[index];
    PlayerPads_keyWasDown[index] = down ? 1 : 0;
    return went;
}

// Step 6's pause request of slot p: the start button, else (no menu page
// open) Escape, Backspace or Pause.
bool PlayerPads_pauseRequest(const PadInput* pad, bool keysDown[3]) {
    if (pad && pad->enginePad && (pad->enginePad->state.pressed & kPadInputStart))
        return true;
    if (PlayerPads_menuOpen())
        return false;
    bool key = keysDown[0];
    const bool keyboardPlayer =
        QoInputSlotIsKeyboard(QoPadForPlayer(0, 0)) || QoInputSlotIsKeyboard(QoPadForPlayer(1, 0));
    if (!keyboardPlayer)
        key = key || keysDown[1] || keysDown[2];
    if (key)
        PlayerPad_Words.keyboardPause = 1;
    return key;
}

// Step 7: a pause request of slot p's character; true when the game paused.
bool PlayerPads_servePause(int32_t slot, const GameObject* ch, const WorldInfo* world) {
    const PlayerPadWords& w = PlayerPad_Words;
    if (!ch || w.pauseBlock || w.busy || PlayerPads_levelChangePending() ||
        PlayerPads_transitionRuns() || GameTime <= 0.0f || !world ||
        PlayerPads_isTitles(world->level))
        return false;
    bool refused = false;
    if (!Game_Paused) {
        refused = Builder_IsEditing(ch) || w.hudMessage || PlayerPads_cutscene() ||
                  GameCam.mode != 0 || w.menuBusy || w.pauseAllowed == 0;
        if (!refused) {
            const PadInput* pad = PlayerPads_recordOf(ch);
            Game_Pause(pad && pad->pad >= 0 ? pad->pad : slot, 1);
            return true;
        }
    }
    if (Game_Paused || (refused && w.pausePending)) {
        const int32_t pausing = g_gamePause.pausingPlayer;
        if ((pausing == slot || pausing < 0) && !PlayerPads_menuOpen()) {
            Game_Unpause(1, 1);
            const AudioSettings audio = Options_AudioSettings(g_saveGameOptions);
            Options_ApplyAudioVolumes(&audio);
            Options_ApplyMusicVolume(&audio);
        }
    }
    return false;
}

// The 24 virtual controls: {type, accumulator, bit}. Controls 0 to 7 are the
// two sticks' half-axes (left, right, up, down of the left stick, then of the
// right); 8 to 23 the buttons in the order the pad-button words name them:
// the d-pad, triangle, circle, cross, square, l1, l2, r1, r2, l3, r3, select
// and start, each on its bit of the virtual pad (the mappings' bit order:
// l2, r2, l1, r1, triangle, circle, cross, square, select, l3, r3, start,
// then the d-pad); the shoulders and triggers also feed the four pressures.
struct PlayerPadsControl {
    uint8_t type;
    int8_t accumulator;
    int8_t bit;
};
constexpr PlayerPadsControl kPlayerPadsControls[] = {
    {kQoControlNegative, 0, -1},  {kQoControlPositive, 0, -1},  {kQoControlNegative, 1, -1},
    {kQoControlPositive, 1, -1},  {kQoControlNegative, 2, -1},  {kQoControlPositive, 2, -1},
    {kQoControlNegative, 3, -1},  {kQoControlPositive, 3, -1},  {kQoControlPressure, -1, 12},
    {kQoControlPressure, -1, 13}, {kQoControlPressure, -1, 14}, {kQoControlPressure, -1, 15},
    {kQoControlPressure, -1, 4},  {kQoControlPressure, -1, 5},  {kQoControlPressure, -1, 6},
    {kQoControlPressure, -1, 7},  {kQoControlPressure, 4, 2},   {kQoControlPressure, 5, 0},
    {kQoControlPressure, 6, 3},   {kQoControlPressure, 7, 1},   {kQoControlPressure, -1, 9},
    {kQoControlPressure, -1, 10}, {kQoControlPressure, -1, 8},  {kQoControlPressure, -1, 11},
};
static_assert(sizeof kPlayerPadsControls / sizeof kPlayerPadsControls[0] == 24);

// Gives the slot to the player as the player set-up does; asDevice makes it
// the player's device, else it serves beside that device.
void PlayerPads_giveSlot(int32_t player, int32_t slot, bool asDevice) {
    QoPadSlotTable[slot].active = 1;
    QoPadSlotTable[slot].owner = int8_t(player);
    if (asDevice)
        QoPlayerDeviceTable[player] = QoPlayerDevice{slot, 1, 0};
}

// Whether a game controller with a mapping is there that no player has
// taken: the player set-up then takes it (it visits the game controllers'
// slots before the keyboard's).
bool PlayerPads_freeController(const QoControllerManager& m) {
    for (int32_t slot = 0; slot < kQoInputPadSlots; ++slot)
        if (m.slots[slot].kind != kQoInputKindNone && !QoPadSlotTable[slot].active &&
            QoInputFindMappingFor(kQoMappingBuiltIn | kQoMappingTableA, slot, -1))
            return true;
    return false;
}

}  // namespace

constinit PadInput PlayerPads[kPlayerPadCount] = {};
constinit PlayerPadWords PlayerPad_Words = kPlayerPadWordsStart;
constinit PlayerPadHook PlayerPad_Hook = nullptr;
constinit PlayerPadCheck PlayerPad_AllCharCheck = nullptr;

// ---- The table ---------------------------------------------------------------------

PadInput* PlayerPads_Claim() {
    for (PadInput& record : PlayerPads)
        if (!(record.flags & kPadInputInUse)) {
            // A record keeps nothing of its last character.
            record = PadInput{};
            record.pad = -1;
            record.flags = kPadInputInUse;
            return &record;
        }
    return nullptr;
}

void PlayerPads_Release(PadInput* record) {
    if (record >= PlayerPads && record < PlayerPads + kPlayerPadCount)
        record->flags &= uint8_t(~kPadInputInUse);
}

void PlayerPads_ReleaseAll() {
    for (int32_t i = 0; i < kPlayerPadCount; ++i) {
        PlayerPads[i].flags &= uint8_t(~kPadInputInUse);
        if (i > 0)
            PlayerPads[i].enginePad = nullptr;
    }
}

void PlayerPads_Reset() {
    int32_t n = g_gameFramework ? g_gameFramework->defaults.padCount : kFrameworkPadSlots;
    n = n < 0 ? 0 : n > kFrameworkPadSlots ? kFrameworkPadSlots : n;
    for (int32_t i = 0; i < n; ++i) {
        PlayerPads[i].enginePad = nullptr;
        PlayerPads[i].read = 0;
        PlayerPads[i].flags &= uint8_t(~kPadInputInUse);
    }
    PlayerPads[0].enginePad = Game_Pads ? Game_Pads[0] : nullptr;
}

void PlayerPads_BindPlayer(GameObject* ch, int32_t player) {
    if (!ch)
        return;
    PadInput* record = ch->input;
    ch->control = record;
    if (!record)
        return;
    const bool hasPad = Game_Pads && player >= 0 && player < kFrameworkPadSlots;
    record->pad = hasPad ? player : -1;
    record->enginePad = hasPad ? Game_Pads[player] : nullptr;
    // The pads of players 0 and 1 take the rumble requests.
    if (player == 0 || player == 1)
        QoPadRumbleSlots[player] = record->enginePad;
}

// ---- The frame -----------------------------------------------------------------------

int32_t PlayerPad_Read(int32_t slot) {
    WorldInfo* world = WorldInfo_Current;
    const LevelData* level = PlayerPads_level(world);
    const GameObject* ch = PlayerPads_character(slot);
    int32_t mode = kPlayerPadModePlayer;
    if (PlayerPads_hookHandles(world)) {
        mode = kPlayerPadModeNone;
    } else if (PlayerPad_Words.padRule == 0 && !PlayerPads_isTitles(level) &&
               !PlayerPads_isCredits(level) && !(level && (level->flags & kLevelFlagStatus))) {
        if (slot >= PlayerPads_activePlayers() || !ch)
            mode = kPlayerPadModeNone;
        else
            mode = PlayerPads_playerControlled(ch) ? kPlayerPadModePlayer : kPlayerPadModeOther;
    }
    // While the controller set-up edits the bindings the game's input is
    // suspended: the record reads nothing (a pad that is gone still reads as
    // lost).
    if (QoInputGetEditMode())
        mode = kPlayerPadModeNone;

    PadInput* pad = PlayerPads_recordOf(ch);
    if (!pad)
        return mode;
    pad->held = pad->pressed = 0;
    pad->leftBits = pad->leftNewBits = pad->rightBits = pad->rightNewBits = 0;
    const QoPad* engine = pad->enginePad;
    // A pad that is not there reads as no pad, so that the update's
    // controller-lost step sees it.
    if (!PlayerPads_enginePadPresent(engine))
        return kPlayerPadModeNoPad;
    if (mode == kPlayerPadModeNone)
        return mode;
    if (mode == kPlayerPadModeOther) {
        pad->pressed = engine->state.pressed & kPadInputStart;
        return mode;
    }
    const uint8_t* sticks = engine->state.sticks;
    pad->leftBits = PlayerPads_stickBits(sticks[0], sticks[1]);
    pad->rightBits = PlayerPads_stickBits(sticks[2], sticks[3]);
    pad->leftNewBits = pad->leftBits & ~pad->prevLeftBits;
    pad->rightNewBits = pad->rightBits & ~pad->prevRightBits;
    pad->prevLeftBits = pad->leftBits;
    pad->prevRightBits = pad->rightBits;
    pad->read = 1;
    pad->held = engine->state.buttons;
    pad->pressed = engine->state.pressed;
    return mode;
}

void Players_UpdatePads(WorldInfo* world) {
    world = PlayerPads_world(world);
    const LevelData* level = PlayerPads_level(world);
    int32_t count = Players_Count < 0              ? 0
                    : Players_Count > kPlayerSlots ? kPlayerSlots
                                                   : Players_Count;
    int32_t modes[kPlayerSlots] = {};
    for (int32_t p = 0; p < count; ++p)
        modes[p] = PlayerPad_Read(p);

    const bool blocked = PlayerPad_AllCharCheck && PlayerPad_AllCharCheck() != 0;
    bool keysDown[3] = {PlayerPads_keyWentDown(0, kPlayerPadsKeyEscape),
                        PlayerPads_keyWentDown(1, kPlayerPadsKeyBackspace),
                        PlayerPads_keyWentDown(2, kPlayerPadsKeyPause)};
    bool pausedThisFrame = false;
    for (int32_t p = 0; p < count; ++p) {
        PlayerPads_idleTime(p, modes[p], level);
        if (PlayerPads_hookHandles(world))
            continue;
        const GameObject* ch = PlayerPads_character(p);
        if (modes[p] == kPlayerPadModeNoPad || modes[p] == kPlayerPadModeNone) {
            if (PlayerPads_playerControlled(ch) && PlayerPads_cameraAllowsLoss())
                Player_PauseIfPadLost(p, world);
            continue;
        }
        if (blocked || pausedThisFrame || !PlayerPads_playerControlled(ch) ||
            Char_InContext(ch->ctx.contextId, CharContextId_DropIn))
            continue;
        if (!PlayerPads_pauseRequest(PlayerPads_recordOf(ch), keysDown))
            continue;
        // A key asks once a frame, whichever player's turn saw it.
        keysDown[0] = keysDown[1] = keysDown[2] = false;
        pausedThisFrame = PlayerPads_servePause(p, ch, world);
    }
}

void Player_PauseIfPadLost(int32_t slot, WorldInfo* world) {
    world = PlayerPads_world(world);
    const GameObject* ch = PlayerPads_character(slot);
    const PadInput* pad = PlayerPads_recordOf(ch);
    if (Game_Paused || !pad || !pad->read || PlayerPads_lossPageShows() ||
        PlayerPads_enginePadPresent(pad->enginePad))
        return;
    const PlayerPadWords& w = PlayerPad_Words;
    const LevelData* level = PlayerPads_level(world);
    const AreaData* area = level ? level->area : nullptr;
    if (w.pauseBlock || PlayerPads_levelChangePending() || PlayerPads_transitionRuns() ||
        Builder_IsEditing(ch) || PlayerPads_hookHandles(world) || !PlayerPads_cameraAllowsLoss() ||
        (area && (area->flags & kAreaFlagEnding)) ||
        (level && (level->flags & kPlayerPadsLossLevelFlags)) || PlayerPads_menuOpen() ||
        PlayerPads_cutscene())
        return;
    Game_Pause(slot, 1);
}

int32_t PlayerPad_IsDisconnected(int32_t slot, int32_t needRead) {
    if (PlayerPads_lossPageShows())
        return 0;
    const PadInput* pad = PlayerPads_recordOf(PlayerPads_character(slot));
    if (!pad || !pad->enginePad)
        return 1;
    if (needRead && !pad->read)
        return 0;
    return (pad->enginePad->flags & kQoPadPresent) ? 0 : 1;
}

// ---- Helpers ----------------------------------------------------------------------------

int32_t Players_SlotOfPad(const QoPad* enginePad) {
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const PadInput* pad = PlayerPads_recordOf(PlayerCharacters[slot]);
        if (pad && pad->enginePad == enginePad)
            return slot;
    }
    return -1;
}

int32_t Players_HasPad(const QoPad* enginePad, int32_t useList, QoPad* const* list, int32_t count) {
    if (useList) {
        for (int32_t i = 0; list && i < count; ++i)
            if (list[i] == enginePad)
                return 1;
        return 0;
    }
    return Players_SlotOfPad(enginePad) >= 0 ? 1 : 0;
}

void PlayerPad_Move(PadInput* source, PadInput* destination) {
    if (!source || !destination || source == destination)
        return;
    *destination = *source;
    source->stickMag = source->prevMag = 0.0f;
    source->held = source->pressed = 0;
    source->flags &= uint8_t(~0x8u);
}

float Player_StickTurnRate(const GameObject* ch) {
    const int32_t slot = Players_SlotOf(ch);
    const PadInput* pad = ch ? ch->input : nullptr;
    if ((slot != 0 && slot != 1) || !pad || !(GameFrameTime > 0.0f))
        return 0.0f;
    const CharInputMemory& history = CharInput_PlayerMemory[slot];
    if (pad->stickMag == 0.0f || history.speed == 0.0f || history.prevSpeed == 0.0f)
        return 0.0f;
    const int32_t d1 = AngleDiff16(history.dir, pad->stickAngle);
    const int32_t d2 = AngleDiff16(history.prevDir, history.dir);
    const int32_t w = pad->stickMode == 1 ? kPlayerPadsTurnWindowWide : kPlayerPadsTurnWindow;
    const bool left = d1 > 0 && d1 < w && d2 > 0 && d2 < w;
    const bool right = d1 < 0 && d1 > -w && d2 < 0 && d2 > -w;
    if (!left && !right)
        return 0.0f;
    return float(d1) / 65536.0f / GameFrameTime;
}

int32_t PlayerPad_StickChanged(const PadInput* pad) {
    if (!pad)
        return 0;
    const bool now = pad->stickMag != 0.0f;
    const bool before = pad->prevMag != 0.0f;
    if (now != before)
        return 1;
    return now && std::abs(AngleDiff16(pad->prevAngle, pad->stickAngle)) > kPlayerPadsStickTurn ? 1
                                                                                                : 0;
}

float Char_StickSpeedFactor(const GameObject* ch, const PadInput* pad) {
    const CharTypeData* data = ch ? CharType_Data(ch->type) : nullptr;
    const float m = pad ? pad->stickMag : 0.0f;
    if (!data)
        return 1.0f;
    if (m <= (data->tiptoeSpeed + data->walkSpeed) * 0.5f)
        return 1.0f / 3.0f;
    if (m <= (data->walkSpeed + data->runSpeed) * 0.5f)
        return 2.0f / 3.0f;
    return 1.0f;
}

void PlayerRecord_AddIdleTime(PlayerRecord* record) {
    if (record)
        record->timer += GameFrameTime;
}

void TextScroll_Reset(TextScroll* scroll) {
    if (scroll)
        *scroll = TextScroll{};
}

void TextScroll_Update(TextScroll* scroll) {
    if (!scroll)
        return;
    for (float& t : scroll->timers)
        if (t > 0.0f)
            t -= GameFrameTime;
    if (scroll->counter > 0)
        --scroll->counter;
}

// ---- Devices -------------------------------------------------------------------------------

void PlayerPads_RegisterControls() {
    QoControllerManager* m = g_qoControllerManager;
    if (!m || m->controlCount != 0)
        return;
    for (const PlayerPadsControl& c : kPlayerPadsControls)
        QoInputRegisterControl(c.type, c.accumulator, c.bit, 0);
    for (int32_t slot = 0; slot < kQoInputSlots; ++slot)
        if (m->slots[slot].mapped)
            QoInputApplyMappingFor(kQoMappingBuiltIn | kQoMappingTableA | kQoMappingTableB, slot,
                                   -1, 0, 0, 1);
}

void PlayerPads_SetUpBootPlayer() {
    QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return;
    const int32_t keyboard = QoInputKeyboardSlotForPlayer(kQoInputFirstKeyboardSlot, 0);
    if (m->slots[keyboard].kind != kQoInputKindNone)
        PlayerPads_giveSlot(0, keyboard, true);
    PlayerPads_bootPlayer = 1;
    if (PlayerPads_freeController(*m))
        QoInputSetupPlayer(0);
}

void PlayerPads_JoinNewPads() {
    QoControllerManager* m = g_qoControllerManager;
    if (!m || !PlayerPads_bootPlayer)
        return;
    const int32_t device = QoPadForPlayer(0, 1);
    const bool lost = device >= 0 && m->slots[device].kind == kQoInputKindNone;
    if (device >= 0 && !QoInputSlotIsKeyboard(device) && !lost)
        return;
    if (PlayerPads_freeController(*m)) {
        QoInputSetupPlayer(0);
        return;
    }
    // A lost controller and no other: the keyboard it kept serves again.
    const int32_t keyboard = QoInputKeyboardSlotForPlayer(kQoInputFirstKeyboardSlot, 0);
    if (lost && m->slots[keyboard].kind != kQoInputKindNone)
        PlayerPads_giveSlot(0, keyboard, true);
}

void PlayerPads_WriteRecord() {
    if (!GameCam_RecordsOn())
        return;
    const QoPad* pad = Game_Pads ? Game_Pads[0] : nullptr;
    const uint32_t held = pad ? pad->state.buttons : 0;
    const uint32_t stick =
        pad ? PlayerPads_stickBits(pad->state.sticks[0], pad->state.sticks[1]) : 0;
    if (held == PlayerPads_lastRecord[0] && stick == PlayerPads_lastRecord[1])
        return;
    PlayerPads_lastRecord[0] = held;
    PlayerPads_lastRecord[1] = stick;
    char line[96];
    std::snprintf(line, sizeof line, "pad record: player 0 held 0x%x stick 0x%x\n", held, stick);
    QoDebugPrint(line);
}

void PlayerPadsResetForTests() {
    for (PadInput& record : PlayerPads)
        record = PadInput{};
    PlayerPad_Words = kPlayerPadWordsStart;
    PlayerPad_Hook = nullptr;
    PlayerPad_AllCharCheck = nullptr;
    for (uint8_t& key : PlayerPads_keyWasDown)
        key = 0;
    PlayerPads_bootPlayer = 0;
    PlayerPads_lastRecord[0] = PlayerPads_lastRecord[1] = ~0u;
}
