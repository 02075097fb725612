// A level's AI data: the lines of a "level" block that describe its AI
// areas, locators, locator sets and creature spawn records, written as the
// level's AI file levels/<folder>/ai/<file>.ai2 (dovidaz/ai/Ai2Write.h):
//   aiarea <name> <x y z> <w h d>    an area: its base's middle, its size
//   ailocator <name> <x y z> <yaw>   a locator, the yaw in degrees
//   aiset <name> <locator...>        a locator set of named locators
//   aicreature <name> <type> <locator> <script> [<count>]
//                                    a spawn record: <count> (1 to 16,
//                                    default 1) characters of the type at
//                                    the locator, facing its way, running
//                                    the script (the level's or a global
//                                    one)
//   airoute <name> [joinable]        a route (the first is the level's
//                                    route); "joinable": a creature taken
//                                    off it can walk back onto it
//   airoutenode <route> <name> <x y z> <radius>
//                                    a node of the route
//   airoutelink <route> <from> <to> [joins]
//                                    a link of the route between two of its
//                                    nodes; "joins": where the route joins
//                                    the level's route
//   aiplace <spawn> <route> <node>   the spawn record's characters start on
//                                    the route (at the node)
// Names are what the file holds of them: 1 to 15 characters, no two areas,
// locators, sets, spawn records or routes of one name, nor two nodes of one
// route (without regard to case). A level without such lines has no AI
// file.
#include "tools/content/LevelAI.h"

#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/Ai2Write.h"

#include <strings.h>
#include <cmath>

namespace content {

namespace {

// What the file's records hold of a name, and the level file's limits.
constexpr size_t kLevelAIName = 15;
constexpr float kLevelAIFar = 10000.0f;
constexpr int32_t kLevelAIMaxCount = 16;
constexpr int32_t kLevelAIMaxLocators = 255;

// The file's version: the layout AISys_ReadStream reads in full.
constexpr int32_t kLevelAIVersion = 24;
// A route node's height band below and above it.
constexpr float kLevelAIRouteBelow = 0.5f;
constexpr float kLevelAIRouteAbove = 2.0f;
constexpr float kLevelAIPi = 3.14159265358979f;

bool LevelAIPlainName(const std::string& name) {
    if (name.empty() || name.size() > kLevelAIName)
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7F)
            return false;
    return true;
}

int32_t LevelAIFind(const std::vector<ai2write::Route>& routes, const std::string& name) {
    for (size_t i = 0; i < routes.size(); ++i)
        if (strcasecmp(routes[i].name.c_str(), name.c_str()) == 0)
            return int32_t(i);
    return -1;
}

int32_t LevelAIFindNode(const ai2write::Route& route, const std::string& name) {
    for (size_t i = 0; i < route.nodes.size(); ++i)
        if (strcasecmp(route.nodes[i].name.c_str(), name.c_str()) == 0)
            return int32_t(i);
    return -1;
}

// One of the route lines ("airoute", "airoutenode", "airoutelink",
// "aiplace") into the file's routes.
bool LevelAIRouteLine(const Line& l, ai2write::File& ai, Error* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = {l.at, reason};
        return false;
    };
    std::vector<ai2write::Route>& routes = ai.routes;
    if (l.keyword == "airoute") {
        if (LevelAIFind(routes, l.words[0]) >= 0)
            return fail("a second AI route \"" + l.words[0] + "\"");
        if (routes.size() >= 255)
            return fail("a level holds at most 255 AI routes");
        ai2write::Route r;
        r.name = l.words[0];
        for (size_t i = 1; i < l.words.size(); ++i) {
            if (l.words[i] != "joinable")
                return fail("an AI route's word is \"joinable\", not \"" + l.words[i] + "\"");
            r.second = uint8_t(r.second | kAIRouteJoinable);
        }
        routes.push_back(r);
        return true;
    }
    if (l.words.size() < 3)
        return fail("missing words");
    if (l.keyword == "aiplace") {
        ai2write::Creature* spawn = nullptr;
        for (ai2write::Creature& c : ai.creatures)
            if (strcasecmp(c.name.c_str(), l.words[0].c_str()) == 0)
                spawn = &c;
        if (!spawn)
            return fail("no AI spawn record \"" + l.words[0] +
                        "\" (spawn records come before their places)");
        const int32_t at = LevelAIFind(routes, l.words[1]);
        if (at < 0)
            return fail("no AI route \"" + l.words[1] + "\"");
        const int32_t node = LevelAIFindNode(routes[size_t(at)], l.words[2]);
        if (node < 0)
            return fail("no node \"" + l.words[2] + "\" on AI route \"" + l.words[1] + "\"");
        spawn->graph = uint8_t(at);
        spawn->node = uint16_t(node);
        return true;
    }
    const int32_t at = LevelAIFind(routes, l.words[0]);
    if (at < 0)
        return fail("no AI route \"" + l.words[0] +
                    "\" (routes come before their nodes and links)");
    ai2write::Route& r = routes[size_t(at)];
    if (l.keyword == "airoutenode") {
        if (!LevelAIPlainName(l.words[1]))
            return fail("\"" + l.words[1] + "\" is not a name an AI record holds (1 to " +
                        std::to_string(kLevelAIName) + " characters)");
        if (LevelAIFindNode(r, l.words[1]) >= 0)
            return fail("a second node \"" + l.words[1] + "\" on AI route \"" + r.name + "\"");
        if (int32_t(r.nodes.size()) >= kAIPathMaxNodes)
            return fail("an AI route holds at most 255 nodes");
        float v[4];
        if (!ReadNumbers(l, 2, 4, v, error))
            return false;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(v[i]) > kLevelAIFar)
                return fail("a position of \"" + l.keyword + "\" is within 10000 m");
        if (!(v[3] > 0.0f) || v[3] > kLevelAIFar)
            return fail("a route node's radius is from above 0 to 10000 m");
        ai2write::RouteNode n;
        n.name = l.words[1];
        n.x = v[0], n.y = v[1], n.z = v[2], n.radius = v[3];
        n.lowest = v[1] - kLevelAIRouteBelow;
        n.highest = v[1] + kLevelAIRouteAbove;
        r.nodes.push_back(n);
        return true;
    }
    const int32_t from = LevelAIFindNode(r, l.words[1]);
    const int32_t to = LevelAIFindNode(r, l.words[2]);
    for (int32_t k : {1, 2})
        if ((k == 1 ? from : to) < 0)
            return fail("no node \"" + l.words[size_t(k)] + "\" on AI route \"" + r.name + "\"");
    if (from == to)
        return fail("an AI route link joins two nodes");
    ai2write::RouteLink link;
    link.start = uint8_t(from);
    link.end = uint8_t(to);
    for (size_t i = 3; i < l.words.size(); ++i) {
        if (l.words[i] != "joins")
            return fail("an AI route link's word is \"joins\", not \"" + l.words[i] + "\"");
        link.flags = uint8_t(link.flags | kAIRouteLinkJoins);
    }
    ai2write::RouteNode& a = r.nodes[size_t(from)];
    ai2write::RouteNode& b = r.nodes[size_t(to)];
    if (a.links.size() >= 255 || b.links.size() >= 255 || r.links.size() >= 0x7FFF)
        return fail("too many links at a node of AI route \"" + r.name + "\"");
    const float dx = b.x - a.x, dz = b.z - a.z;
    link.length = std::sqrt(dx * dx + dz * dz);
    link.cost = link.length;
    // The yaw from the start node to the end node, in 16-bit angle units.
    link.yaw = int16_t(
        uint16_t(int32_t(std::lround(std::atan2(dx, dz) * 32768.0f / kLevelAIPi)) & 0xFFFF));
    const int16_t index = int16_t(r.links.size());
    a.links.push_back(index);
    b.links.push_back(index);
    r.links.push_back(link);
    return true;
}

}  // namespace

bool IsLevelAIKeyword(const std::string& keyword) {
    return keyword == "aiarea" || keyword == "ailocator" || keyword == "aiset" ||
           keyword == "aicreature" || keyword == "airoute" || keyword == "airoutenode" ||
           keyword == "airoutelink" || keyword == "aiplace";
}

bool BuildLevelAI(const Block& block, const std::string& folder, const std::string& file,
                  Files& files, Error* error) {
    auto fail = [&](const Where& at, const std::string& reason) {
        if (error)
            *error = {at, reason};
        return false;
    };
    ai2write::File ai;
    ai.version = kLevelAIVersion;
    // Every record of one kind names itself once.
    auto taken = [](const auto& records, const std::string& name) {
        for (const auto& r : records)
            if (strcasecmp(r.name.c_str(), name.c_str()) == 0)
                return true;
        return false;
    };
    auto locatorIndex = [&](const std::string& name) {
        for (size_t i = 0; i < ai.locators.size(); ++i)
            if (strcasecmp(ai.locators[i].name.c_str(), name.c_str()) == 0)
                return int32_t(i);
        return -1;
    };
    auto named = [&](const Line& l) {
        if (l.words.empty() || !LevelAIPlainName(l.words[0]))
            return fail(l.at, "\"" + l.words[0] + "\" is not a name an AI record holds (1 to " +
                                  std::to_string(kLevelAIName) + " characters)");
        return true;
    };
    auto place = [&](const Line& l, float* v, size_t count) {
        if (!ReadNumbers(l, 1, count, v, error))
            return false;
        for (size_t i = 0; i < 3; ++i)
            if (std::fabs(v[i]) > kLevelAIFar)
                return fail(l.at, "a position of \"" + l.keyword + "\" is within 10000 m");
        return true;
    };
    bool any = false;
    for (const Line& l : block.lines) {
        if (!IsLevelAIKeyword(l.keyword))
            continue;
        any = true;
        if (!named(l))
            return false;
        if (l.keyword == "airoute" || l.keyword == "airoutenode" || l.keyword == "airoutelink" ||
            l.keyword == "aiplace") {
            if (!LevelAIRouteLine(l, ai, error))
                return false;
        } else if (l.keyword == "aiarea") {
            float v[6];
            if (!place(l, v, 6))
                return false;
            for (int i = 3; i < 6; ++i)
                if (!(v[i] > 0.0f) || v[i] > kLevelAIFar)
                    return fail(l.at, "an AI area's size is from above 0 to 10000 m");
            if (taken(ai.areas, l.words[0]))
                return fail(l.at, "a second AI area \"" + l.words[0] + "\"");
            ai2write::Area a{};
            a.name = l.words[0];
            for (int i = 0; i < 3; ++i)
                a.position[i] = v[i], a.size[i] = v[3 + i];
            ai.areas.push_back(a);
        } else if (l.keyword == "ailocator") {
            float v[4];
            if (!place(l, v, 4))
                return false;
            if (std::fabs(v[3]) > 360.0f)
                return fail(l.at, "a locator's yaw is from -360 to 360 degrees");
            if (taken(ai.locators, l.words[0]))
                return fail(l.at, "a second AI locator \"" + l.words[0] + "\"");
            if (int32_t(ai.locators.size()) >= kLevelAIMaxLocators)
                return fail(l.at, "a level holds at most 255 AI locators");
            ai2write::Locator loc{};
            loc.name = l.words[0];
            for (int i = 0; i < 3; ++i)
                loc.position[i] = v[i];
            // Degrees to 16-bit angle units, as the file holds a yaw.
            loc.yaw = int16_t(uint16_t(int32_t(std::lround(v[3] * 65536.0f / 360.0f)) & 0xFFFF));
            // The game places the level's locators with the yaw of the
            // record's last word (read from version 15): the same yaw.
            loc.last = int32_t(uint16_t(loc.yaw));
            loc.node = 0xFFFF;
            ai.locators.push_back(loc);
        } else if (l.keyword == "aiset") {
            if (taken(ai.sets, l.words[0]))
                return fail(l.at, "a second AI locator set \"" + l.words[0] + "\"");
            ai2write::Set set;
            set.name = l.words[0];
            for (size_t i = 1; i < l.words.size(); ++i) {
                const int32_t at = locatorIndex(l.words[i]);
                if (at < 0)
                    return fail(l.at, "no AI locator \"" + l.words[i] +
                                          "\" (locators come before the sets that list them)");
                set.members.push_back(uint8_t(at));
            }
            set.memberWord = int32_t(set.members.size());
            ai.sets.push_back(set);
        } else {
            const std::string& type = l.words[1];
            if (type.empty() || type.size() > 31)
                return fail(l.at, "a character type's name is 1 to 31 characters");
            const int32_t at = locatorIndex(l.words[2]);
            if (at < 0)
                return fail(l.at, "no AI locator \"" + l.words[2] +
                                      "\" (locators come before the spawn records at them)");
            if (!LevelAIPlainName(l.words[3]))
                return fail(l.at, "\"" + l.words[3] + "\" is not a script name (1 to " +
                                      std::to_string(kLevelAIName) + " characters)");
            float count = 1.0f;
            if (l.words.size() > 4) {
                if (!ReadNumbers(l, 4, 1, &count, error))
                    return false;
                if (std::floor(count) != count || count < 1.0f || count > kLevelAIMaxCount)
                    return fail(l.at, "a spawn record makes 1 to 16 characters");
            }
            for (const ai2write::Creature& c : ai.creatures)
                if (strcasecmp(c.name.c_str(), l.words[0].c_str()) == 0)
                    return fail(l.at, "a second AI spawn record \"" + l.words[0] + "\"");
            const ai2write::Locator& loc = ai.locators[size_t(at)];
            ai2write::Creature c;
            c.name = l.words[0];
            c.type = type;
            c.script = l.words[3];
            for (int i = 0; i < 3; ++i)
                c.position[i] = loc.position[i];
            c.yaw = loc.yaw;
            c.count = uint8_t(count);
            c.perRow = uint8_t(count);
            c.locator = loc.name;
            c.node = 0xFFFF;
            ai.creatures.push_back(c);
        }
    }
    if (!any)
        return true;
    return files.Put("levels/" + folder + "/ai/" + file + ".ai2", ai2write::Write(ai), block.at,
                     error);
}

}  // namespace content
