// A device on a 16 x 16 windowed back buffer (A8R8G8B8) with a D24S8
// automatic depth surface, made fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include <string_view>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/gfx/testing.h"
#include "platform/ui_window.h"

namespace gfx = plat::gfx;

class GfxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::resetWindowingForTests();
        gfx::test::resetForTests();
        object = gfx::createObject(gfx::kSdkVersion);
        ASSERT_NE(object, nullptr);
        params = windowedParams(16, 16);
        ASSERT_EQ(plat::kOk,
                  object->createDevice(0, gfx::kDeviceTypeHardware, nullptr,
                                       gfx::kCreateHardwareVertexProcessing, &params, &device));
    }

    void TearDown() override {
        // Every reference a test took must have been given back.
        if (device) {
            EXPECT_EQ(device->release(), 0u);
        }
        if (object) {
            EXPECT_EQ(object->release(), 0u);
        }
        gfx::test::resetForTests();
        plat::ui::resetWindowingForTests();
    }

    static gfx::PresentParameters windowedParams(uint32_t width, uint32_t height) {
        gfx::PresentParameters p;
        p.backBufferWidth = width;
        p.backBufferHeight = height;
        p.backBufferFormat = gfx::kFormatA8R8G8B8;
        p.windowed = true;
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = gfx::kFormatD24S8;
        p.presentationInterval = gfx::kPresentIntervalImmediate;
        return p;
    }

    // A small compiled program: a vertex one for "vs_..." profiles, else a
    // pixel one.
    static std::vector<uint8_t> compiledShader(std::string_view profile) {
        static constexpr char kText[] =
            "float4 main(float4 p : POSITION) : POSITION { return p; }\n"
            "float4 mainPs(float4 c : COLOR0) : COLOR0 { return c; }\n";
        const bool vertex = profile.substr(0, 2) == "vs";
        gfx::shader::CompileOutput out;
        gfx::shader::compile(kText, sizeof(kText) - 1, {}, nullptr, vertex ? "main" : "mainPs",
                             profile, 0, &out);
        return out.code;
    }

    // The 32-bit word at (x, y) of a surface.
    static uint32_t pixel32(gfx::Surface* s, uint32_t x, uint32_t y) {
        uint32_t v;
        std::memcpy(&v, s->bits() + y * s->pitch() + x * 4, 4);
        return v;
    }

    gfx::Object* object = nullptr;
    gfx::Device* device = nullptr;
    gfx::PresentParameters params;
};
