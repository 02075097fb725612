// The "gizmos" block kind: a level's gizmo file (".giz"), written by the
// game's own gizmo code: the gizmo kinds are registered as the game
// registers them, each line makes a gizmo through its kind's manager, and
// the set is saved with the gizmo file writer. The block's name is the
// file's path below the data folder.
//
//   <type name> <gizmo name> <x y z> <yaw>
//                          a gizmo of that kind (its registered type name,
//                          e.g. "GizItem"): its name (1 to 31 characters),
//                          position and heading in degrees
//   <field> <words>        a setting of the last gizmo; each kind has its own
//
// The fields of "GizItem": "type <item type>" (required; 1 to 23
// characters) and "special <name>" (the level special the item shows, 1 to
// 31 characters), "plug_id <1-16>" (repeatable).
// The fields of "GizmoPickup": "key <letter>" (required: the pickup type's
// key letter, e.g. s for a silver coin), "options <0-255>", "group
// <0-255>" and "respawn <seconds>" (0 never).
//
// The fields of "Blowup": "special <name>" (the level special the object
// stands on, 1 to 31 characters; the gizmo's x y z is that special's place),
// "hits <1-127>" (hits it takes before it breaks), "coins <n>" (coins it
// pays out), "respawn <seconds>" (0: it stays broken), "blast <radius>" (the
// blast it pushes out), "proximity <metres>" (how near a proximity kind
// triggers; 0 any distance) and any of its editor flag names as a line of
// its own ("Player Proximity", "No Decal", ...).
//
// The fields of "Plug" (a socket for carried items): "accept <1-5>" (an
// identity number it takes; repeatable), "radius <metres>" (an item is put
// in from within it; 0.5 by default) and the options as words of their own:
// "show_item", "line_of_sight", "skip_aim_test", "not_throw_target",
// "keeps_item", "break_effects".
//
// The fields of "GizHint": "hint <name>" (the hint table's record, 1 to 31
// characters) and "radius <metres>" (above 0); its trigger volume stands at
// the gizmo's place.
//
// The fields of "MiniCut": "timing <v0> <v1> <v2> <v3> <v4>" (the values
// every shot gets: its start, its length without a hold value, blend in,
// blend out and a fifth), "restore" (the previous view back after the
// shots) and "shot <target> <distance> <angle x> <angle y> <hold>"
// (repeatable, at most 32; angles in degrees; the target a character,
// special or AI locator name, or "-" for the gizmo's place).
//
// The fields of "Painting": "special <name>" (the level special the
// painting shows its view on, 1 to 31 characters; required), "camera <12
// numbers>" (a fixed camera's rows right, up, forward and position),
// "fov <radians>", "roll <degrees>", "flip" (the picture mirrored left to
// right), "mirror" (the game camera reflected in the painting's plane),
// "cutscene <name>" (the cutscene gizmo whose camera drives it) and "lock"
// (the cutscene does not drive it).
//
// The fields of "GizBuildit" (a pile of slabs that characters build):
// "piece <special> <start frame> <end frame>" (repeatable, at most 255; a
// moving special of the level whose loop runs from its loose place in the
// pile, at the start frame, to its built place, at the end frame), "coins
// <n>" (the coins the finished build pays out, 0 to 65535) and "options
// <hex>" (the pile's option word).
//
// The fields of "GizFlock" (a flock: its x y z is its home point; it takes
// the default model special "Bat_Special" of the level's extras scenes):
// "creatures <1-255>", "flags <hex>" (the flock's flag word), any of the
// numbers "speed", "min_speed", "max_speed", "look_ahead", "radius",
// "bounds_radius", "home_pull", "cohesion <weight> <radius>", "alignment
// <weight> <radius>", "separation <radius>", "crowd_limit",
// "yaw_wander <rate> <limit>", "pitch_wander <rate> <limit>",
// "flight_time <floor> <time>", "release_interval", "bounds_box <x y z>",
// and "antinode <name> <x y z> <radius> [shared] [active]" (a sphere the
// creatures steer round; at most 16 in a file).
//
// The fields of "PushBlocks" (a block that characters push; its points are
// its special's animation frames): "special <name>" (the level special that
// is the block, 1 to 31 characters; required), "snap <metres>" (how near a
// point the block glides onto it; 0.1 by default), "anim_speed <factor>"
// (the attached objects' animation speed), "attached <name>" (at most 2:
// specials that follow the block) and any of the flags "no_push_x",
// "no_push_z" and "points_not_final" (reaching a point does not lock it).
//
// The fields of "Grapple" (a hook point in the air; its x y z is where the
// hook hangs): "rope" (a hanging rope to climb and swing on; else a plain
// hook to pull up to), "slide" (the stick swings, the climber slides to
// rest), "short" (a short grapple), "length <metres>" (the rope, 0.7 to
// 6; 2 by default), "swing <factor>" (0 to 4; 1 by default), "style <0-6>"
// (the rope style row) and "no_model" (the hook model is not drawn).
//
// "SecurityDoor" (a hatchway facing its yaw) has no fields: it takes the
// first type of the types file.
//
// The fields of "Door" (a doorway standing at the gizmo's place, facing its
// yaw): "size <metres>" (a square doorway) or "rect <width> <height>",
// "level <name>" (the level it leads to, 1 to 31 characters), "entry <x y z>
// <heading>" (repeatable, at most 32: where the party stands when it comes
// through it; heading in degrees) and any of the flags "one_way",
// "start_door", "same_level" and "entry_heading" (a same-level door turns
// the character to its first entry's heading).
//
// The fields of "Ledge" (a piece of wall edge to hang from, along its local
// x, its wall behind its local +z): "type <code>" (the piece: 8, 4, 3, 2 or
// 1 pegs straight, e an end cap, i or o an inner or outer corner; 2 by
// default), "prev <name>" and "next <name>" (the ledges joined at its A and
// B ends; kept only where both name each other) and "options <0-255>" (hot
// 1, end stops 2 and 4, line of sight 8, not for players 16, not drawn 32).
//
// The fields of "Ladder" (a ladder whose foot stands at the gizmo's place,
// climbed facing its yaw): "rungs <6-50>" (6 by default), "type <name>" (a
// ladder type, "default" by default) and "hidden" (climbable, not drawn).
//
// The fields of "LightBeam" (an emitter, mirror or staff spot; its yaw turns
// its head): "role emitter|mirror|spot|inert" (emitter by default), "options
// <hex>" (the gizmo's option bits 2-13: 0x4 no models, 0x8 absorbing, 0x80
// linger, 0x400 redirecting, 0x1000 directional, ...), "head <pitch> <yaw>"
// (degrees, the head's turn on the gizmo), "delay <seconds>", "speed
// <units per second>" (the grow speed), "radius <r>" and "scale <s>" (above
// 0).
//
// The fields of "GizPuzzle" (a light-sequence panel): "type <1|2>" (a 3x3
// or 2x2 grid of tiles, 1 by default), "board <x y z>" and "stand <x y z>"
// (the board's point and where its user stands; both the gizmo's place by
// default) and "scale <n>" (the tiles' scale, above 0).
//
// The fields of "Lift": "height <4-16>" (units of 0.09144 m; 4 by default).
// The fields of "Platform": "height <1-16>" (1 by default).
// The fields of "Teleport" (a small access hatch facing its yaw): "to
// <name>" (repeatable, at most 127: a hatch of the file it leads to; a
// hatch without one pairs with its nearest) and "walkthrough" (a hatch
// walked through rather than crawled).
#include "tools/content/Builders.h"
#include "tools/content/GizmoSets.h"

#include "davade/qocore/qolisttemplate.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/ai/GameGizTypes.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/climbing/Ladders.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/gizmokinds/scenes/GizmoMiniCut.h"
#include "game/gizmokinds/scenes/GizmoPainting.h"
#include "game/gizmokinds/transport/GizmoLift.h"
#include "game/gizmokinds/transport/GizmoPlatform.h"
#include "game/gizmokinds/transport/GizmoTeleport.h"
#include "game/gizmokinds/turrets/GizmoPuzzle.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LedgePieces.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace content {

namespace {

bool GizmosFail(const Where& at, const std::string& reason, Error* error) {
    error->at = at;
    error->reason = reason;
    return false;
}

constexpr int32_t kGizmosFlocksMax = 8;
constexpr int32_t kGizmosFlockAntinodesMax = 16;

// What a GizItem line's fields give.
struct GizmosItem {
    GizItem* item = nullptr;
    Where at;
    std::unique_ptr<GizItemType> type;
    std::unique_ptr<ZuboSpecial> shown;
};

// What a Blowup line's fields give.
struct GizmosBlowUp {
    BlowUp* blowUp = nullptr;
    Where at;
    std::unique_ptr<ZuboSpecial> shown;
};

// The game's gizmo code for one block: a framework pool for the managers and
// gizmos, the kind registry and a gizmo set for an empty level. Everything
// is let go of again at the end through the modules' own reset functions.
class GizmosSession {
public:
    GizmosSession() : pool_("content tool: gizmos") {
        block_.reset(new uint8_t[kRegion]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block_.get());
        uintptr_t end = cursor + kRegion;
        if (!pool_.CarveRegion(&cursor, &end, kRegion - 16))
            return;
        pool_.Init();
        g_frameworkPool = &pool_;
        savedGamePool_ = Game_Pool;
        Game_Pool = &pool_;
        CMListBase::SetDefaultNodePool(&pool_);
        // The animation sets of build-its, obstacles and switches: the
        // tool's own specials, named as the level's; their members' blocks
        // from the tool's pool.
        animSys_ = std::make_unique<GameAnimSys>(&specials_);
        world_.gameAnimSys = animSys_.get();
        arena_.reset(new uint8_t[kArena]());
        uintptr_t a = (reinterpret_cast<uintptr_t>(arena_.get()) + 15) & ~uintptr_t(15);
        uintptr_t aEnd = reinterpret_cast<uintptr_t>(arena_.get()) + kArena;
        RegisterGizmoTypes_GAME(&a, &aEnd);
        // The ledge pieces the ledges' type codes name.
        LedgePieces_Init();
        // The flocks' per-level records come from a level arena of their
        // own, sized by the room a level file gives them here.
        flockArena_.reset(new uint8_t[kFlockArena]());
        world_.arenaCursor = reinterpret_cast<uintptr_t>(flockArena_.get());
        world_.arenaEnd = world_.arenaCursor + kFlockArena;
        level_.maxFlocks = kGizmosFlocksMax;
        level_.maxFlockCreatures = 255 * kGizmosFlocksMax;
        level_.maxFlockAntinodes = kGizmosFlockAntinodesMax;
        world_.level = &level_;
        world_.kindContexts = 1;
        set_ = CreateGizmoSys(&world_, &a, &aEnd);
    }
    ~GizmosSession() {
        // The items' records belong to the tool, not to the managers.
        for (GizmosItem& i : items)
            if (i.item) {
                i.item->object = nullptr;
                i.item->type = nullptr;
            }
        for (GizmosBlowUp& b : blowUps)
            if (b.blowUp && b.blowUp->data)
                b.blowUp->data->special = nullptr;
        if (GizmoManager* blocks =
                set_ && PushBlocks_KindIndex >= 0 ? Manager(PushBlocks_KindIndex) : nullptr)
            for (GizmoBase* g = blocks->gizmos.Head(); g; g = g->Next()) {
                auto* block = static_cast<GizmoPushblock*>(g);
                block->special = nullptr;
                block->attached[0] = block->attached[1] = nullptr;
            }
        if (set_)
            Gizmos_DestroySet(set_);
        animSys_.reset();
        world_.gameAnimSys = nullptr;
        setSpecials.clear();
        Game_Pool = savedGamePool_;
        GizmoTypes_ResetForTests();
        GizmoManagerResetForTests();
        QoFileResetForTests();
        FrameworkMemoryResetForTests();
    }
    GizmosSession(const GizmosSession&) = delete;
    GizmosSession& operator=(const GizmosSession&) = delete;

    bool Ok() const { return set_ && set_->kinds; }
    GizmoManager* Manager(int32_t kind) const { return Gizmos_GetManager(set_, kind); }
    WorldInfo* World() { return &world_; }

    // The set written through the game's gizmo file writer into a scratch
    // folder and read back; empty when it could not be written.
    std::vector<uint8_t> Write() {
        namespace fs = std::filesystem;
        std::string folder = (fs::temp_directory_path() / "qo-content-giz-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return {};
        std::vector<uint8_t> bytes;
        std::error_code ec;
        fs::create_directories(fs::path(folder) / "out", ec);
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", folder.c_str());
        if (!ec && SaveGizmoSys(set_, nullptr, "out\\level.giz", nullptr) == 1) {
            // The file layer maps the name to the host's spelling (upper case).
            for (const fs::directory_entry& e :
                 fs::directory_iterator(fs::path(folder) / "out", ec))
                if (QoStrICmp(e.path().filename().string().c_str(), "level.giz") == 0) {
                    std::ifstream in(e.path(), std::ios::binary);
                    bytes.assign(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>());
                }
        }
        QoFileResetForTests();
        fs::remove_all(folder, ec);
        return bytes;
    }

    std::vector<GizmosItem> items;
    std::vector<GizmosBlowUp> blowUps;
    // The push blocks' specials and attached objects, named as the level's.
    std::vector<std::unique_ptr<ZuboSpecial>> blockSpecials;
    // The specials the sets' members and the build-its' pieces name (never
    // linked to a list).
    GizmoSetSpecials setSpecials;

private:
    static constexpr uint32_t kRegion = 0x100000;
    static constexpr size_t kArena = 0x100000;
    static constexpr size_t kFlockArena = 0x80000;
    std::unique_ptr<uint8_t[]> block_;
    std::unique_ptr<uint8_t[]> arena_;
    std::unique_ptr<uint8_t[]> flockArena_;
    LevelData level_{};
    MemoryManager pool_;
    ZuboSpecialList specials_;
    std::unique_ptr<GameAnimSys> animSys_;
    MemoryManager* savedGamePool_ = nullptr;  // the caller's game pool, given back
    WorldInfo world_{};
    GizmoSet* set_ = nullptr;
};

// One-number fields of a GizFlock line and the record's field each sets.
struct GizmosFlockNumber {
    const char* keyword;
    float FlockRecord::*field;
};
constexpr GizmosFlockNumber kGizmosFlockNumbers[] = {
    {"speed", &FlockRecord::speed},
    {"min_speed", &FlockRecord::minSpeedFactor},
    {"max_speed", &FlockRecord::maxSpeedFactor},
    {"look_ahead", &FlockRecord::lookAheadTime},
    {"radius", &FlockRecord::creatureRadius},
    {"bounds_radius", &FlockRecord::boundsRadius},
    {"home_pull", &FlockRecord::homePull},
    {"separation", &FlockRecord::separationRadius},
    {"release_interval", &FlockRecord::releaseInterval},
};
// Two-number fields.
struct GizmosFlockPair {
    const char* keyword;
    float FlockRecord::*first;
    float FlockRecord::*second;
};
constexpr GizmosFlockPair kGizmosFlockPairs[] = {
    {"cohesion", &FlockRecord::cohesionWeight, &FlockRecord::cohesionRadius},
    {"alignment", &FlockRecord::alignmentWeight, &FlockRecord::alignmentRadius},
    {"yaw_wander", &FlockRecord::yawWanderRate, &FlockRecord::yawWanderLimit},
    {"pitch_wander", &FlockRecord::pitchWanderRate, &FlockRecord::pitchWanderLimit},
    {"flight_time", &FlockRecord::flightTimeFloor, &FlockRecord::flightTime},
};

// A line of one hexadecimal word of at most `most`.
bool GizmosHexWord(const Line& line, uint32_t most, uint32_t* out) {
    char* end = nullptr;
    const unsigned long v =
        line.words.size() == 1 ? std::strtoul(line.words[0].c_str(), &end, 16) : 0;
    if (!end || *end || v > most)
        return false;
    *out = uint32_t(v);
    return true;
}

bool GizmosWordFits(const std::string& word, size_t most) {
    return !word.empty() && word.size() <= most;
}

// A field line of a GizItem.
bool GizmosItemField(GizmosItem& i, const Line& line, Error* error) {
    if (line.keyword == "type") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], kGizItemTypeNameSize - 1))
            return GizmosFail(line.at, "\"type\" takes an item type's name of 1 to 23 characters",
                              error);
        if (i.type)
            return GizmosFail(line.at, "the item has a type already", error);
        i.type = std::make_unique<GizItemType>();
        std::memset(i.type.get(), 0, sizeof(GizItemType));
        std::memcpy(i.type->name, line.words[0].data(), line.words[0].size());
        i.item->type = i.type.get();
        return true;
    }
    if (line.keyword == "special") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], kGizmoNameSize - 1))
            return GizmosFail(line.at, "\"special\" takes a special's name of 1 to 31 characters",
                              error);
        if (i.shown)
            return GizmosFail(line.at, "the item shows a special already", error);
        i.shown = std::make_unique<ZuboSpecial>();
        std::snprintf(i.shown->name, sizeof i.shown->name, "%s", line.words[0].c_str());
        i.item->object = i.shown.get();
        return true;
    }
    if (line.keyword == "plug_id") {
        double n = 0;
        if (line.words.size() != 1 || !ParseNumber(line.words[0], &n) || n < 1 || n > 16 ||
            n != std::floor(n))
            return GizmosFail(line.at, "\"plug_id\" takes a number from 1 to 16", error);
        i.item->plugId = uint16_t(i.item->plugId | (1u << (int32_t(n) - 1)));
        return true;
    }
    return GizmosFail(line.at, "unknown GizItem field \"" + line.keyword + "\"", error);
}

// A field line of a GizBuildit.
bool GizmosBuildItField(GizmosSession& session, GizmoBuildIt* b, const Line& line, Error* error) {
    double n = 0;
    const bool one = line.words.size() == 1 && ParseNumber(line.words[0], &n);
    if (line.keyword == "piece") {
        float frames[2];
        if (line.words.size() != 3 || !GizmosWordFits(line.words[0], kGizmoNameSize - 1))
            return GizmosFail(line.at,
                              "\"piece\" takes a special's name (1 to 31 characters) and its "
                              "start and end frames",
                              error);
        if (!ReadNumbers(line, 1, 2, frames, error))
            return false;
        if (!(frames[0] >= 1.0f) || !(frames[1] >= 1.0f))
            return GizmosFail(line.at, "a piece's frames count from 1", error);
        auto special = std::make_unique<ZuboSpecial>();
        std::snprintf(special->name, sizeof special->name, "%s", line.words[0].c_str());
        GameAnimObj* node =
            GameAnimSet_AddObject(b->pieces, special.get(), nullptr, 0.0f, 0.0f, 1, 0);
        if (!node)
            return GizmosFail(line.at, "a pile has at most 255 pieces", error);
        node->start = frames[0];
        node->end = frames[1];
        session.setSpecials.push_back(std::move(special));
        return true;
    }
    if (line.keyword == "coins") {
        if (!one || n < 0 || n > 65535 || n != std::floor(n))
            return GizmosFail(line.at, "\"coins\" takes a number from 0 to 65535", error);
        b->coinValue = uint16_t(n);
        return true;
    }
    if (line.keyword == "options") {
        uint32_t v = 0;
        if (!GizmosHexWord(line, 0xFFFFu, &v))
            return GizmosFail(line.at, "\"options\" takes a hexadecimal option word", error);
        b->options = uint16_t(v);
        return true;
    }
    return GizmosFail(line.at, "unknown GizBuildit field \"" + line.keyword + "\"", error);
}

// A field line of a GizmoPickup.
bool GizmosPickupField(GizmoPickup* p, const Line& line, Error* error) {
    if (line.keyword == "key") {
        if (line.words.size() != 1 || line.words[0].size() != 1)
            return GizmosFail(line.at, "\"key\" takes a pickup type's key letter", error);
        p->key = uint8_t(line.words[0][0]);
        return true;
    }
    double n = 0;
    const bool one = line.words.size() == 1 && ParseNumber(line.words[0], &n);
    if (line.keyword == "options" || line.keyword == "group") {
        if (!one || n < 0 || n > 255 || n != std::floor(n))
            return GizmosFail(line.at, "\"" + line.keyword + "\" takes a number from 0 to 255",
                              error);
        (line.keyword == "options" ? p->options : p->group) = uint8_t(n);
        return true;
    }
    if (line.keyword == "respawn") {
        if (!one || !(n >= 0) || n > 1e6)
            return GizmosFail(line.at, "\"respawn\" takes the seconds to come back, 0 or more",
                              error);
        p->respawnTime = float(n);
        return true;
    }
    return GizmosFail(line.at, "unknown GizmoPickup field \"" + line.keyword + "\"", error);
}

// A field line of a Blowup.
bool GizmosBlowUpField(GizmosBlowUp& b, const Line& line, Error* error) {
    BlowUpData* d = b.blowUp->data;
    std::string whole = line.keyword;
    for (const std::string& w : line.words)
        whole += " " + w;
    if (const uint64_t flag = BlowUp_FlagByName(whole.c_str())) {
        d->flags |= flag;
        return true;
    }
    if (line.keyword == "special") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], kGizmoNameSize - 1))
            return GizmosFail(line.at, "\"special\" takes a special's name of 1 to 31 characters",
                              error);
        if (b.shown)
            return GizmosFail(line.at, "the blow-up stands on a special already", error);
        b.shown = std::make_unique<ZuboSpecial>();
        std::snprintf(b.shown->name, sizeof b.shown->name, "%s", line.words[0].c_str());
        d->special = b.shown.get();
        return true;
    }
    double n = 0;
    const bool number = line.words.size() == 1 && ParseNumber(line.words[0], &n);
    if (line.keyword == "hits") {
        if (!number || n < 1 || n > 127 || n != std::floor(n))
            return GizmosFail(line.at, "\"hits\" takes a whole number from 1 to 127", error);
        d->hits = int8_t(n);
        return true;
    }
    if (line.keyword == "coins") {
        if (!number || n < 0 || n > 1000000 || n != std::floor(n))
            return GizmosFail(line.at, "\"coins\" takes a whole number from 0 to 1000000", error);
        d->coinValue = uint32_t(n);
        d->coinCount = 1;
        return true;
    }
    if (line.keyword == "respawn" || line.keyword == "blast" || line.keyword == "proximity") {
        if (!number || n < 0 || n > 3600)
            return GizmosFail(line.at, "\"" + line.keyword + "\" takes a number from 0 to 3600",
                              error);
        float* field = line.keyword == "respawn" ? &d->respawnTime
                       : line.keyword == "blast" ? &d->blastRadius
                                                 : &d->proximityRadius;
        *field = float(n);
        return true;
    }
    return GizmosFail(line.at, "unknown Blowup field \"" + whole + "\"", error);
}

uint16_t GizmosAngle(float degrees) {
    const double turns = double(degrees) / 360.0;
    return uint16_t(int64_t(std::lround((turns - std::floor(turns)) * 65536.0)));
}

// The levels the doors of a block name: records of their own, made as the
// lines name them, so that the doors' file keeps the names.
struct GizmosDoorLevels {
    std::vector<std::unique_ptr<LevelData>> records;
    std::vector<LevelData> list;
    int16_t Index(const std::string& name) {
        for (size_t i = 0; i < records.size(); ++i)
            if (name == records[i]->file)
                return int16_t(i);
        auto r = std::make_unique<LevelData>();
        std::snprintf(r->file, sizeof r->file, "%s", name.c_str());
        r->index = int32_t(records.size());
        records.push_back(std::move(r));
        return int16_t(records.size() - 1);
    }
    // The level list the doors' writer reads their names from.
    void Install() {
        list.clear();
        for (const auto& r : records)
            list.push_back(*r);
        Levels_List = list.empty() ? nullptr : list.data();
        Levels_Count = int32_t(list.size());
    }
    ~GizmosDoorLevels() {
        Levels_List = nullptr;
        Levels_Count = 0;
    }
};

// A field line of a Door.
bool GizmosDoorField(GizmoDoor* d, GizmosDoorLevels& levels, const Line& line, Error* error) {
    struct Flag {
        const char* keyword;
        uint16_t bit;
    };
    static constexpr Flag kFlags[] = {
        {"one_way", kDoorOneWay}, {"start_door", kDoorStart}, {"same_level", kDoorSameLevel}};
    for (const Flag& f : kFlags)
        if (line.keyword == f.keyword && line.words.empty()) {
            d->doorFlags |= f.bit;
            return true;
        }
    if (line.keyword == "entry_heading" && line.words.empty()) {
        d->useEntryHeading = 1;
        return true;
    }
    if (line.keyword == "size") {
        float s = 0.0f;
        if (!ReadNumbers(line, 0, 1, &s, error))
            return false;
        if (!(s > 0.0f))
            return GizmosFail(line.at, "\"size\" takes a side above 0", error);
        d->shape = 0;
        d->size = s;
        return true;
    }
    if (line.keyword == "rect") {
        float wh[2] = {};
        if (!ReadNumbers(line, 0, 2, wh, error))
            return false;
        if (!(wh[0] > 0.0f) || !(wh[1] > 0.0f))
            return GizmosFail(line.at, "\"rect\" takes a width and a height above 0", error);
        d->shape = 1;
        d->width = wh[0];
        d->height = wh[1];
        return true;
    }
    if (line.keyword == "level") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], kDoorNameSize - 1))
            return GizmosFail(line.at, "\"level\" takes a level's name of 1 to 31 characters",
                              error);
        d->level = levels.Index(line.words[0]);
        return true;
    }
    if (line.keyword == "entry") {
        float v[4] = {};
        if (!ReadNumbers(line, 0, 4, v, error))
            return false;
        if (d->entryCount >= kDoorEntriesMax)
            return GizmosFail(line.at, "a door has at most 32 entries", error);
        DoorEntry& e = d->entries[d->entryCount];
        e.id = d->entryCount;
        e.position = {v[0], v[1], v[2]};
        const double turns = double(v[3]) / 360.0;
        e.heading =
            int32_t(int16_t(uint16_t(int64_t(std::lround((turns - std::floor(turns)) * 65536.0)))));
        ++d->entryCount;
        return true;
    }
    return GizmosFail(line.at, "unknown Door field \"" + line.keyword + "\"", error);
}

// A field line of a GizHint.
bool GizmosHintField(GizmoHint* h, const Line& line, Error* error) {
    if (line.keyword == "hint") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], kGizHintNameSize - 1))
            return GizmosFail(line.at, "\"hint\" takes a hint's name of 1 to 31 characters", error);
        std::snprintf(h->hintName, sizeof h->hintName, "%s", line.words[0].c_str());
        return true;
    }
    if (line.keyword == "radius") {
        float r = 0.0f;
        if (!ReadNumbers(line, 0, 1, &r, error))
            return false;
        if (!(r > 0.0f))
            return GizmosFail(line.at, "\"radius\" takes a length above 0", error);
        h->radius = r;
        return true;
    }
    return GizmosFail(line.at, "unknown GizHint field \"" + line.keyword + "\"", error);
}

// A field line of a Plug.
bool GizmosPlugField(GizmoPlug* plug, const Line& line, Error* error) {
    if (line.keyword == "accept") {
        double n = 0;
        if (line.words.size() != 1 || !ParseNumber(line.words[0], &n) || n < 1 || n > 5 ||
            n != std::floor(n))
            return GizmosFail(line.at, "\"accept\" takes an identity number from 1 to 5", error);
        plug->acceptMask = uint16_t(plug->acceptMask | (1u << (int32_t(n) - 1)));
        return true;
    }
    if (line.keyword == "radius") {
        float r = 0.0f;
        if (!ReadNumbers(line, 0, 1, &r, error))
            return false;
        if (!(r > 0.0f))
            return GizmosFail(line.at, "\"radius\" takes a length above 0", error);
        plug->radius = r;
        return true;
    }
    const struct {
        const char* word;
        uint8_t option;
    } options[] = {
        {"show_item", kPlugShowItem},           {"line_of_sight", kPlugNeedsLineOfSight},
        {"skip_aim_test", kPlugSkipAimRayTest}, {"not_throw_target", kPlugNotThrowTarget},
        {"keeps_item", kPlugKeepsItem},         {"break_effects", kPlugBreakEffects}};
    for (const auto& o : options)
        if (line.keyword == o.word) {
            if (!line.words.empty())
                return GizmosFail(line.at, "\"" + line.keyword + "\" takes no words", error);
            plug->options = uint8_t(plug->options | o.option);
            return true;
        }
    return GizmosFail(line.at, "unknown Plug field \"" + line.keyword + "\"", error);
}

// A field line of a GizPuzzle.
bool GizmosPuzzleField(GizmoPuzzle* p, const Line& line, Error* error) {
    if (line.keyword == "type") {
        float t = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &t, error) ||
            !(t == 1.0f || t == 2.0f))
            return GizmosFail(line.at, "\"type\" takes 1 (3x3) or 2 (2x2)", error);
        p->puzzleFlags = uint16_t((p->puzzleFlags & ~kPuzzleTypeMask) | uint16_t(t));
        return true;
    }
    if (line.keyword == "board" || line.keyword == "stand") {
        float v[3];
        if (line.words.size() != 3 || !ReadNumbers(line, 0, 3, v, error))
            return GizmosFail(line.at, "\"" + line.keyword + "\" takes x y z", error);
        (line.keyword == "board" ? p->boardPoint : p->standPoint) = {v[0], v[1], v[2]};
        return true;
    }
    if (line.keyword == "scale") {
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error) || !(v > 0.0f))
            return GizmosFail(line.at, "\"scale\" takes a number above 0", error);
        p->scale = v;
        return true;
    }
    return GizmosFail(line.at, "unknown GizPuzzle field \"" + line.keyword + "\"", error);
}

// A field line of a Ledge.
bool GizmosLedgeField(GizmoLedge* l, const Line& line, Error* error) {
    if (line.keyword == "type") {
        static const std::string kCodes = "84321eio";
        if (line.words.size() != 1 || line.words[0].size() != 1 ||
            kCodes.find(line.words[0][0]) == std::string::npos)
            return GizmosFail(line.at, "\"type\" takes one of 8 4 3 2 1 e i o", error);
        l->typeCode = line.words[0][0];
        l->Init(nullptr);
        return true;
    }
    if (line.keyword == "prev" || line.keyword == "next") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], kGizmoNameSize - 1))
            return GizmosFail(line.at, "\"" + line.keyword + "\" takes a ledge's name", error);
        std::snprintf(line.keyword == "prev" ? l->prevName : l->nextName, sizeof l->prevName, "%s",
                      line.words[0].c_str());
        return true;
    }
    if (line.keyword == "options") {
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error) || v < 0.0f ||
            v > 255.0f || v != std::floor(v))
            return GizmosFail(line.at, "\"options\" takes 0 to 255", error);
        l->options = uint8_t(v);
        return true;
    }
    return GizmosFail(line.at, "unknown Ledge field \"" + line.keyword + "\"", error);
}

// A field line of a Ladder.
bool GizmosLadderField(GizmoLadder* l, const Line& line, Error* error) {
    if (line.keyword == "rungs") {
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error) ||
            v < float(kLadderMinRungs) || v > float(kLadderMaxRungs) || v != std::floor(v))
            return GizmosFail(line.at, "\"rungs\" takes 6 to 50", error);
        l->rungs = uint8_t(v);
        l->Init(nullptr);
        return true;
    }
    if (line.keyword == "type") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], sizeof l->typeName - 1))
            return GizmosFail(line.at, "\"type\" takes a name of 1 to 15 characters", error);
        std::snprintf(l->typeName, sizeof l->typeName, "%s", line.words[0].c_str());
        return true;
    }
    if (line.keyword == "hidden" && line.words.empty()) {
        l->ladderFlags = uint8_t(l->ladderFlags & ~kLadderDrawn);
        return true;
    }
    return GizmosFail(line.at, "unknown Ladder field \"" + line.keyword + "\"", error);
}

// A field line of a LightBeam.
bool GizmosLightBeamField(GizmoLightBeam* b, const Line& line, Error* error) {
    if (line.keyword == "role") {
        static const char* const roles[] = {"emitter", "mirror", "spot", "inert"};
        for (int32_t r = 0; r < 4; ++r)
            if (line.words.size() == 1 && line.words[0] == roles[r]) {
                b->options = uint16_t((b->options & ~kBeamRoleMask) | r);
                return true;
            }
        return GizmosFail(line.at, "\"role\" takes emitter, mirror, spot or inert", error);
    }
    if (line.keyword == "options") {
        char* endp = nullptr;
        const unsigned long v =
            line.words.size() == 1 ? std::strtoul(line.words[0].c_str(), &endp, 16) : 0x10000;
        if (!endp || *endp || v > 0x3FFF || (v & kBeamRoleMask))
            return GizmosFail(line.at, "\"options\" takes hex bits 2-13 (4 to 3FFC)", error);
        b->options = uint16_t((b->options & kBeamRoleMask) | v);
        return true;
    }
    if (line.keyword == "head") {
        float v[2];
        if (line.words.size() != 2 || !ReadNumbers(line, 0, 2, v, error))
            return GizmosFail(line.at, "\"head\" takes a pitch and a yaw in degrees", error);
        b->headPitch = int16_t(GizmosAngle(v[0]));
        b->headYaw = int16_t(GizmosAngle(v[1]));
        return true;
    }
    float* values[] = {&b->startDelay, &b->growSpeed, &b->beamRadius, &b->scale};
    const char* const names[] = {"delay", "speed", "radius", "scale"};
    for (int32_t i = 0; i < 4; ++i) {
        if (line.keyword != names[i])
            continue;
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error) || v < 0.0f ||
            (i == 3 && !(v > 0.0f)))
            return GizmosFail(
                line.at, "\"" + line.keyword + "\" takes a number of 0 or more (scale: above 0)",
                error);
        *values[i] = v;
        return true;
    }
    return GizmosFail(line.at, "unknown LightBeam field \"" + line.keyword + "\"", error);
}

// A field line of a MiniCut.
bool GizmosMiniCutField(GizmoMiniCut* m, const Line& line, Error* error) {
    if (line.keyword == "timing")
        return ReadNumbers(line, 0, kMiniCutTimingValues, m->timing, error);
    if (line.keyword == "restore") {
        if (!line.words.empty())
            return GizmosFail(line.at, "\"restore\" takes nothing", error);
        m->options |= 1;
        return true;
    }
    if (line.keyword == "shot") {
        if (line.words.size() != 5 || !GizmosWordFits(line.words[0], 31))
            return GizmosFail(line.at,
                              "\"shot\" takes a target of 1 to 31 characters, a distance, two "
                              "angles and a hold time",
                              error);
        if (m->shotCount >= kMiniCutShotsMax)
            return GizmosFail(line.at, "a mini-cut has at most 32 shots", error);
        float v[4];
        if (!ReadNumbers(line, 1, 4, v, error))
            return false;
        MiniCutShot& s = m->shots[m->shotCount++];
        s = MiniCutShot{};
        if (line.words[0] != "-")
            std::snprintf(s.name, sizeof s.name, "%s", line.words[0].c_str());
        s.fallback = m->position;
        s.distance = v[0];
        s.angleX = GizmosAngle(v[1]);
        s.angleY = GizmosAngle(v[2]);
        s.hold = v[3];
        return true;
    }
    return GizmosFail(line.at, "unknown MiniCut field \"" + line.keyword + "\"", error);
}

// A field line of a Painting.
bool GizmosPaintingField(GizmoPainting* p, const Line& line, Error* error) {
    const auto flag = [&](uint32_t* word) {
        if (!line.words.empty())
            return GizmosFail(line.at, "\"" + line.keyword + "\" takes nothing", error);
        *word = 1;
        return true;
    };
    if (line.keyword == "special" || line.keyword == "cutscene") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], kGizPaintingName - 1))
            return GizmosFail(line.at,
                              "\"" + line.keyword + "\" takes a name of 1 to 31 characters", error);
        char* to = line.keyword == "special" ? p->specialName : p->cutsceneName;
        std::snprintf(to, kGizPaintingName, "%s", line.words[0].c_str());
        return true;
    }
    if (line.keyword == "camera") {
        float v[12];
        if (!ReadNumbers(line, 0, 12, v, error))
            return false;
        for (int32_t i = 0; i < 12; ++i)
            p->camera.m[i / 3][i % 3] = v[i];
        return true;
    }
    if (line.keyword == "fov") {
        float f = 0.0f;
        if (!ReadNumbers(line, 0, 1, &f, error))
            return false;
        if (!(f >= kGizPaintingFovMin && f <= kGizPaintingFovMax))
            return GizmosFail(line.at, "\"fov\" takes 0.05 to 3 radians", error);
        p->fov = f;
        return true;
    }
    if (line.keyword == "roll") {
        float d = 0.0f;
        if (!ReadNumbers(line, 0, 1, &d, error))
            return false;
        p->roll = GizmosAngle(d);
        return true;
    }
    if (line.keyword == "flip")
        return flag(&p->flip);
    if (line.keyword == "mirror")
        return flag(&p->mirror);
    if (line.keyword == "lock")
        return flag(&p->cutsceneLock);
    return GizmosFail(line.at, "unknown Painting field \"" + line.keyword + "\"", error);
}

// A field line of a GizFlock.
bool GizmosFlockField(FlockSystem* system, FlockRecord* f, const Line& line, Error* error) {
    for (const GizmosFlockNumber& n : kGizmosFlockNumbers) {
        if (line.keyword != n.keyword)
            continue;
        if (line.words.size() != 1)
            return GizmosFail(line.at, "\"" + line.keyword + "\" takes a number", error);
        return ReadNumbers(line, 0, 1, &(f->*n.field), error);
    }
    for (const GizmosFlockPair& n : kGizmosFlockPairs) {
        if (line.keyword != n.keyword)
            continue;
        float v[2];
        if (line.words.size() != 2)
            return GizmosFail(line.at, "\"" + line.keyword + "\" takes two numbers", error);
        if (!ReadNumbers(line, 0, 2, v, error))
            return false;
        f->*n.first = v[0];
        f->*n.second = v[1];
        return true;
    }
    if (line.keyword == "creatures" || line.keyword == "crowd_limit") {
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error))
            return GizmosFail(line.at, "\"" + line.keyword + "\" takes a count", error);
        if (!(v >= 0.0f && v <= 255.0f))
            return GizmosFail(line.at, "\"" + line.keyword + "\" is 0 to 255", error);
        (line.keyword == "creatures" ? f->creatureCount : f->crowdLimit) = uint16_t(v);
        return true;
    }
    if (line.keyword == "flags") {
        uint32_t v = 0;
        if (!GizmosHexWord(line, 0xFFFFFFFFu, &v))
            return GizmosFail(line.at, "\"flags\" takes a hexadecimal flag word", error);
        f->flags = v;
        return true;
    }
    if (line.keyword == "bounds_box") {
        float v[3];
        if (line.words.size() != 3 || !ReadNumbers(line, 0, 3, v, error))
            return GizmosFail(line.at, "\"bounds_box\" takes three half extents", error);
        f->boundsHalf = {v[0], v[1], v[2]};
        return true;
    }
    if (line.keyword == "antinode") {
        if (line.words.size() < 5 || line.words.size() > 7 ||
            !GizmosWordFits(line.words[0], kFlockAntinodeNameSize - 1))
            return GizmosFail(line.at,
                              "\"antinode\" takes a name, x y z, a radius and the words "
                              "\"shared\" and \"active\"",
                              error);
        float v[4];
        if (!ReadNumbers(line, 1, 4, v, error))
            return false;
        if (system->antinodeCount >= system->antinodeCapacity)
            return GizmosFail(line.at, "a gizmo file has at most 16 flock antinodes", error);
        if (f->antinodes &&
            f->antinodes + f->antinodeCount != system->antinodes + system->antinodeCount)
            return GizmosFail(line.at, "a flock's antinodes follow its own line", error);
        FlockAntinode& n = system->antinodes[system->antinodeCount++];
        n = FlockAntinode{};
        std::snprintf(n.name, sizeof n.name, "%s", line.words[0].c_str());
        n.position = {v[0], v[1], v[2]};
        n.radius = v[3];
        for (size_t w = 5; w < line.words.size(); ++w) {
            if (line.words[w] == "shared")
                n.flags |= kFlockAntinodeShared;
            else if (line.words[w] == "active")
                n.flags |= kFlockAntinodeStartsActive;
            else
                return GizmosFail(line.at, "unknown antinode word \"" + line.words[w] + "\"",
                                  error);
        }
        if (!f->antinodes)
            f->antinodes = &n;
        ++f->antinodeCount;
        return true;
    }
    return GizmosFail(line.at, "unknown GizFlock field \"" + line.keyword + "\"", error);
}

// A "height <lo-hi>" line of a lift or a platform.
bool GizmosHeightField(uint8_t* height, int32_t lo, int32_t hi, const char* kind, const Line& line,
                       Error* error) {
    double n = 0;
    if (line.keyword != "height")
        return GizmosFail(
            line.at, "unknown " + std::string(kind) + " field \"" + line.keyword + "\"", error);
    if (line.words.size() != 1 || !ParseNumber(line.words[0], &n) || n < lo || n > hi ||
        n != std::floor(n))
        return GizmosFail(
            line.at,
            "\"height\" takes a number from " + std::to_string(lo) + " to " + std::to_string(hi),
            error);
    *height = uint8_t(n);
    return true;
}

// A field line of a Teleport.
bool GizmosTeleportField(GizmoTeleport* t, const Line& line, Error* error) {
    if (line.keyword == "to") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], kGizmoNameSize - 1))
            return GizmosFail(line.at, "\"to\" takes a hatch's name of 1 to 31 characters", error);
        if (t->destinations.Count() >= 127)
            return GizmosFail(line.at, "a hatch leads to at most 127 others", error);
        auto* d = new TeleportDestination;
        std::snprintf(d->name, sizeof d->name, "%s", line.words[0].c_str());
        t->destinations.InsertAfter(d, nullptr);
        return true;
    }
    if (line.keyword == "walkthrough") {
        if (!line.words.empty())
            return GizmosFail(line.at, "\"walkthrough\" takes nothing", error);
        t->options |= kTeleportWalkThrough;
        return true;
    }
    return GizmosFail(line.at, "unknown Teleport field \"" + line.keyword + "\"", error);
}

// A field line of a PushBlocks gizmo.
bool GizmosPushBlockField(GizmosSession& session, GizmoPushblock* b, const Line& line,
                          Error* error) {
    struct Flag {
        const char* keyword;
        uint32_t bit;
    };
    static constexpr Flag kFlags[] = {{"no_push_x", kPushSettingNoX},
                                      {"no_push_z", kPushSettingNoZ},
                                      {"points_not_final", kPushSettingRunsOn}};
    for (const Flag& f : kFlags)
        if (line.keyword == f.keyword) {
            if (!line.words.empty())
                return GizmosFail(line.at, "\"" + line.keyword + "\" takes nothing", error);
            b->blockFlags |= f.bit;
            return true;
        }
    if (line.keyword == "special" || line.keyword == "attached") {
        if (line.words.size() != 1 || !GizmosWordFits(line.words[0], kGizmoNameSize - 1))
            return GizmosFail(
                line.at, "\"" + line.keyword + "\" takes a special's name of 1 to 31 characters",
                error);
        if (line.keyword == "special" && b->special)
            return GizmosFail(line.at, "the block has a special already", error);
        if (line.keyword == "attached" && b->attachedCount >= kPushblockAttachedSlots)
            return GizmosFail(line.at, "a block has at most 2 attached objects", error);
        auto special = std::make_unique<ZuboSpecial>();
        std::snprintf(special->name, sizeof special->name, "%s", line.words[0].c_str());
        if (line.keyword == "special")
            b->special = special.get();
        else
            b->attached[b->attachedCount++] = special.get();
        session.blockSpecials.push_back(std::move(special));
        return true;
    }
    if (line.keyword == "snap" || line.keyword == "anim_speed") {
        float v = 0.0f;
        if (!ReadNumbers(line, 0, 1, &v, error))
            return false;
        if (!(v >= 0.0f) || v > 100.0f)
            return GizmosFail(line.at, "\"" + line.keyword + "\" takes a number from 0 to 100",
                              error);
        (line.keyword == "snap" ? b->snapRadius : b->animSpeed) = v;
        return true;
    }
    return GizmosFail(line.at, "unknown PushBlocks field \"" + line.keyword + "\"", error);
}

// A field line of a Grapple gizmo.
bool GizmosGrappleField(GizmoGrapple* g, const Line& line, Error* error) {
    struct Flag {
        const char* keyword;
        uint16_t set;
        uint16_t clear;
    };
    static constexpr Flag kFlags[] = {
        {"rope", kGrappleRope, 0}, {"slide", kGrappleSlide, 0}, {"no_model", 0, kGrappleDrawModel}};
    for (const Flag& f : kFlags)
        if (line.keyword == f.keyword) {
            if (!line.words.empty())
                return GizmosFail(line.at, "\"" + line.keyword + "\" takes nothing", error);
            g->grappleFlags = uint16_t((g->grappleFlags | f.set) & ~f.clear);
            return true;
        }
    if (line.keyword == "short") {
        if (!line.words.empty())
            return GizmosFail(line.at, "\"short\" takes nothing", error);
        g->grappleKind |= kGrappleKindShort;
        return true;
    }
    struct Number {
        const char* keyword;
        float lo, hi;
    };
    static constexpr Number kNumbers[] = {
        {"length", 0.7f, 6.0f}, {"swing", 0.0f, 4.0f}, {"style", 0.0f, 6.0f}};
    for (const Number& n : kNumbers)
        if (line.keyword == n.keyword) {
            float v = 0.0f;
            if (!ReadNumbers(line, 0, 1, &v, error))
                return false;
            if (!(v >= n.lo && v <= n.hi) || (line.keyword == "style" && v != std::floor(v)))
                return GizmosFail(line.at, "\"" + line.keyword + "\" is out of range", error);
            if (line.keyword == "length")
                g->ropeLength = v;
            else if (line.keyword == "swing")
                g->swingFactor = v;
            else
                g->ropeStyle = uint8_t(v);
            return true;
        }
    return GizmosFail(line.at, "unknown Grapple field \"" + line.keyword + "\"", error);
}

}  // namespace

bool BuildGizmos(const Block& block, Files& files, Error* error) {
    GizmosSession session;
    if (!session.Ok())
        return GizmosFail(block.at, "the gizmo kinds could not be set up", error);
    const int32_t itemKind = GizmoTypes_FindByName("GizItem");
    const int32_t pickupKind = GizmoTypes_FindByName("GizmoPickup");
    const int32_t blowUpKind = GizmoTypes_FindByName("Blowup");
    const int32_t blockKind = GizmoTypes_FindByName("PushBlocks");
    GizmosDoorLevels doorLevels;
    GizmoBase* last = nullptr;
    FlockRecord* flock = nullptr;  // the open GizFlock line's record
    FlockSystem* flocks = session.World()->flockSystem;
    std::vector<std::pair<GizmoPickup*, Where>> pickups;
    std::vector<std::pair<GizmoPainting*, Where>> paintings;
    for (const Line& line : block.lines) {
        const int32_t kind = GizmoTypes_FindByName(line.keyword.c_str());
        if (kind < 0 && flock) {
            if (!GizmosFlockField(flocks, flock, line, error))
                return false;
            continue;
        }
        if (kind >= 0)
            flock = nullptr;
        if (kind == GizKind_Flock) {
            float numbers[4];
            if (line.words.size() != 5 || !GizmosWordFits(line.words[0], kFlockNameSize - 1))
                return GizmosFail(
                    line.at, "a flock takes a name of 1 to 31 characters, x y z and a yaw", error);
            if (!ReadNumbers(line, 1, 4, numbers, error))
                return false;
            if (!flocks || flocks->flockCount >= flocks->flockCapacity)
                return GizmosFail(line.at, "a gizmo file has at most 8 flocks", error);
            flock = &flocks->flocks[flocks->flockCount++];
            *flock = FlockRecord{};
            std::snprintf(flock->name, sizeof flock->name, "%s", line.words[0].c_str());
            flock->position = {numbers[0], numbers[1], numbers[2]};
            last = nullptr;
            continue;
        }
        if (kind < 0) {
            if (!last)
                return GizmosFail(line.at,
                                  "\"" + line.keyword + "\" is no gizmo kind, and no gizmo is open",
                                  error);
            if (auto* hint = dynamic_cast<GizmoHint*>(last)) {
                if (!GizmosHintField(hint, line, error))
                    return false;
                continue;
            }
            if (GizmoObstacle* o = GizmoObstacle_From(last)) {
                if (!GizmosObstacleField(o, line, &session.setSpecials, error))
                    return false;
                continue;
            }
            if (GizmoDig* d = GizmoDig_From(last)) {
                if (!GizmosDigField(d, line, &session.setSpecials, error))
                    return false;
                continue;
            }
            if (GizmoLocomote* locomote = GizmoLocomote_From(last)) {
                if (!GizmosLocomoteField(locomote, line, &session.setSpecials, error))
                    return false;
                continue;
            }
            if (GizmoMagic* magic = GizmoMagic_From(last)) {
                if (!GizmosMagicField(magic, line, &session.setSpecials, error))
                    return false;
                continue;
            }
            if (GizmoSpellIt* word = GizmoSpellIt_From(last)) {
                if (!GizmosSpellItField(word, line, &session.setSpecials, error))
                    return false;
                continue;
            }
            if (GizmoTechno* t = GizmoTechno_From(last)) {
                if (!GizmosTechnoField(t, line, error))
                    return false;
                continue;
            }
            if (GizSwitch* s = GizSwitch_From(last)) {
                if (!GizmosSwitchField(s, line, &session.setSpecials, error))
                    return false;
                continue;
            }
            if (auto* door = dynamic_cast<GizmoDoor*>(last)) {
                if (!GizmosDoorField(door, doorLevels, line, error))
                    return false;
                continue;
            }
            if (GizmoLedge* ledge = GizmoLedge_From(last)) {
                if (!GizmosLedgeField(ledge, line, error))
                    return false;
                continue;
            }
            if (GizmoLadder* ladder = GizmoLadder_From(last)) {
                if (!GizmosLadderField(ladder, line, error))
                    return false;
                continue;
            }
            if (GizmoGrapple* grapple = GizmoGrapple_From(last)) {
                if (!GizmosGrappleField(grapple, line, error))
                    return false;
                continue;
            }
            if (auto* pushBlock = dynamic_cast<GizmoPushblock*>(last)) {
                if (!GizmosPushBlockField(session, pushBlock, line, error))
                    return false;
                continue;
            }
            if (GizmoPuzzle* puzzle = GizmoPuzzle_From(last)) {
                if (!GizmosPuzzleField(puzzle, line, error))
                    return false;
                continue;
            }
            if (GizmoLightBeam* beam = GizmoLightBeam_From(last)) {
                if (!GizmosLightBeamField(beam, line, error))
                    return false;
                continue;
            }
            if (GizmoLift* lift = GizmoLift_From(last)) {
                if (!GizmosHeightField(&lift->height, kLiftMinHeight, kLiftMaxHeight, "Lift", line,
                                       error))
                    return false;
                continue;
            }
            if (GizmoPlatform* platform = GizmoPlatform_From(last)) {
                if (!GizmosHeightField(&platform->height, kPlatformMinHeight, kPlatformMaxHeight,
                                       "Platform", line, error))
                    return false;
                continue;
            }
            if (GizmoTeleport* hatch = GizmoTeleport_From(last)) {
                if (!GizmosTeleportField(hatch, line, error))
                    return false;
                continue;
            }
            if (auto* cut = dynamic_cast<GizmoMiniCut*>(last)) {
                if (!GizmosMiniCutField(cut, line, error))
                    return false;
                continue;
            }
            if (GizmoPlug* plug = GizmoPlug_From(last)) {
                if (!GizmosPlugField(plug, line, error))
                    return false;
                continue;
            }
            if (auto* painting = dynamic_cast<GizmoPainting*>(last)) {
                if (!GizmosPaintingField(painting, line, error))
                    return false;
                continue;
            }
            if (GizItem_From(last) && !session.items.empty() &&
                session.items.back().item == GizItem_From(last)) {
                if (!GizmosItemField(session.items.back(), line, error))
                    return false;
                continue;
            }
            if (GizmoBuildIt* pile = GizmoBuildIt_From(last)) {
                if (!GizmosBuildItField(session, pile, line, error))
                    return false;
                continue;
            }
            if (!pickups.empty() && pickups.back().first == last) {
                if (!GizmosPickupField(pickups.back().first, line, error))
                    return false;
                continue;
            }
            if (BlowUp_From(last) && !session.blowUps.empty() &&
                session.blowUps.back().blowUp == BlowUp_From(last)) {
                if (!GizmosBlowUpField(session.blowUps.back(), line, error))
                    return false;
                continue;
            }
            return GizmosFail(line.at, "unknown field \"" + line.keyword + "\"", error);
        }
        if (line.words.size() != 5)
            return GizmosFail(line.at, "a gizmo takes a name, x y z and a yaw", error);
        if (!GizmosWordFits(line.words[0], kGizmoNameSize - 1))
            return GizmosFail(line.at, "a gizmo's name has 1 to 31 characters", error);
        float numbers[4];
        if (!ReadNumbers(line, 1, 4, numbers, error))
            return false;
        GizmoManager* manager = session.Manager(kind);
        const bool written =
            kind == itemKind || kind == pickupKind || kind == blowUpKind || kind == GizKind_Hint ||
            kind == GizKind_MiniCut || kind == GizKind_Painting ||
            kind == Gizmo_LinkedKindIndex[1] || kind == GizKind_Obstacle ||
            kind == GizKind_Switch || kind == GizKind_Techno || kind == GizKind_Door ||
            kind == GizKind_Puzzle || kind == SecurityDoors_KindIndex ||
            kind == Gizmo_LinkedKindIndex[0] || kind == GizKind_Ledge || kind == GizKind_Ladder ||
            kind == GizKind_LightBeam || kind == GizKind_Lift || kind == GizKind_Platform ||
            kind == GizKind_Teleport || (blockKind >= 0 && kind == blockKind) ||
            kind == GizKind_Grapple || kind == GizKind_Plug ||
            (GizKind_Locomote >= 0 && kind == GizKind_Locomote) ||
            (GizKind_Magic >= 0 && kind == GizKind_Magic) ||
            (GizKind_SpellIt >= 0 && kind == GizKind_SpellIt);
        if (!written || !manager)
            return GizmosFail(line.at, "gizmos of kind \"" + line.keyword + "\" cannot be written",
                              error);
        const QoVec at = {numbers[0], numbers[1], numbers[2]};
        const double turns = double(numbers[3]) / 360.0;
        const uint16_t yaw = uint16_t(int64_t(std::lround((turns - std::floor(turns)) * 65536.0)));
        last = manager->AddGizmo(session.World(), &at, yaw, 0);
        if (!last)
            return GizmosFail(line.at, "no room for the gizmo", error);
        std::snprintf(last->name, sizeof last->name, "%s", line.words[0].c_str());
        last->angleY = yaw;
        if (GizmoLadder* ladder = GizmoLadder_From(last)) {
            std::snprintf(ladder->typeName, sizeof ladder->typeName, "default");
            ladder->Init(nullptr);
        }
        if (GizmoLedge* ledge = GizmoLedge_From(last))
            ledge->Init(nullptr);
        if (GizmoPlug* plug = GizmoPlug_From(last))
            plug->radius = 0.5f;
        if (GizmoPuzzle* puzzle = GizmoPuzzle_From(last)) {
            puzzle->puzzleFlags = uint16_t((puzzle->puzzleFlags & ~kPuzzleTypeMask) | 1);
            puzzle->standPoint = puzzle->boardPoint = at;
            continue;
        }
        if (kind == pickupKind) {
            pickups.emplace_back(static_cast<GizmoPickup*>(last), line.at);
            continue;
        }
        if (kind == GizKind_Painting) {
            paintings.emplace_back(static_cast<GizmoPainting*>(last), line.at);
            continue;
        }
        if (kind == blowUpKind) {
            GizmosBlowUp entry;
            entry.blowUp = BlowUp_From(last);
            entry.at = line.at;
            if (!entry.blowUp || !(entry.blowUp->data = BlowUpData_New()))
                return GizmosFail(line.at, "no room for the gizmo", error);
            entry.blowUp->ownsData = 1;
            session.blowUps.push_back(std::move(entry));
            continue;
        }
        if (kind != itemKind)
            continue;
        GizmosItem entry;
        entry.item = GizItem_From(last);
        entry.at = line.at;
        session.items.push_back(std::move(entry));
    }
    for (const GizmosItem& i : session.items)
        if (i.item && !i.type)
            return GizmosFail(i.at, "the item has no \"type\"", error);
    for (const auto& [pickup, at] : pickups)
        if (!pickup->key)
            return GizmosFail(at, "the pickup has no \"key\"", error);
    for (const GizmosBlowUp& b : session.blowUps)
        if (b.blowUp && !b.shown)
            return GizmosFail(b.at, "the blow-up has no \"special\"", error);
    for (const auto& [painting, at] : paintings)
        if (!painting->specialName[0])
            return GizmosFail(at, "the painting has no \"special\"", error);
    for (GizmoBase* g = blockKind >= 0 && session.Manager(blockKind)
                            ? session.Manager(blockKind)->gizmos.Head()
                            : nullptr;
         g; g = g->Next())
        if (!static_cast<GizmoPushblock*>(g)->special)
            return GizmosFail(block.at,
                              "the push block \"" + std::string(g->name) + "\" has no \"special\"",
                              error);
    for (GizmoBase* g = GizKind_Door >= 0 && session.Manager(GizKind_Door)
                            ? session.Manager(GizKind_Door)->gizmos.Head()
                            : nullptr;
         g; g = g->Next())
        if (static_cast<GizmoDoor*>(g)->level < 0)
            return GizmosFail(block.at,
                              "the door \"" + std::string(g->name) + "\" has no \"level\"", error);
    // The ledges' neighbours by name, as the level's load resolves them.
    if (GizKind_Ledge >= 0 && session.Manager(GizKind_Ledge))
        session.Manager(GizKind_Ledge)->PostLoad(session.World());
    // Every hatch's destinations name hatches of the file.
    if (GizmoManager* hatches =
            GizKind_Teleport >= 0 ? session.Manager(GizKind_Teleport) : nullptr) {
        hatches->PostLoad(session.World());
        for (GizmoBase* g = hatches->gizmos.Head(); g; g = g->Next())
            for (TeleportDestination* d = GizmoTeleport_From(g)->destinations.Head(); d;
                 d = d->Next())
                if (!d->gizmo)
                    return GizmosFail(block.at,
                                      "the hatch \"" + std::string(g->name) + "\" leads to \"" +
                                          d->name + "\", no hatch of the file",
                                      error);
    }
    doorLevels.Install();
    std::vector<uint8_t> bytes = session.Write();
    if (bytes.empty())
        return GizmosFail(block.at, "the gizmo file could not be written", error);
    return files.Put(block.name, std::move(bytes), block.at, error);
}

}  // namespace content
