// A small camera scene of named paths for the sock tests: paths are added
// by name with their points and the scene points at them.
#pragma once

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qotypes.h"

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

struct SockTestScene {
    QoScene scene{};
    std::deque<std::string> names;
    std::deque<std::vector<float>> points;
    std::vector<QoSceneSpline> paths;

    SockTestScene() { paths.reserve(64); }

    void Add(const char* prefix, int32_t index, std::initializer_list<QoVec> pts) {
        AddList(prefix, index, std::vector<QoVec>(pts));
    }
    // A flat strip along +z from z0 to z1 in `segments` steps, x from -w to w.
    void Strip(int32_t index, float z0, float z1, int32_t segments, float w) {
        std::vector<QoVec> a, b, cam;
        for (int32_t i = 0; i <= segments; ++i) {
            const float z = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(segments);
            a.push_back({-w, 0.0f, z});
            b.push_back({w, 0.0f, z});
            cam.push_back({0.0f, 3.0f, z - 4.0f});
        }
        AddList("sock_cam_", index, cam);
        AddList("sock_a_", index, a);
        AddList("sock_b_", index, b);
    }
    void AddList(const char* prefix, int32_t index, const std::vector<QoVec>& pts) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%.2i", prefix, index);
        names.emplace_back(name);
        std::vector<float>& p = points.emplace_back();
        for (const QoVec& v : pts) {
            p.push_back(v.x);
            p.push_back(v.y);
            p.push_back(v.z);
        }
        paths.push_back({static_cast<uint16_t>(pts.size()), names.back().c_str(), p.data(),
                         static_cast<int32_t>(pts.size())});
        scene.splines = paths.data();
        scene.splineCount = static_cast<int32_t>(paths.size());
    }
};
