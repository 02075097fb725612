// What both input test files share: the devices and the input object a test
// made (released after it), enumeration into a list and device creation.
#pragma once

#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

class InputFixtureBase : public ::testing::Test {
protected:
    void TearDown() override {
        for (plat::input::Device* d : devices)
            d->release();
        devices.clear();
        if (input)
            input->release();
        input = nullptr;
    }

    std::vector<plat::input::DeviceInstance> enumerate(
        plat::input::DeviceClass cls = plat::input::DeviceClass::All) {
        std::vector<plat::input::DeviceInstance> out;
        EXPECT_EQ(input->enumDevices(
                      cls,
                      [](const plat::input::DeviceInstance& d, void* ctx) {
                          static_cast<std::vector<plat::input::DeviceInstance>*>(ctx)->push_back(d);
                          return true;
                      },
                      &out),
                  plat::input::kOk);
        return out;
    }

    // A device with its cooperative level and data format set, not acquired.
    plat::input::Device* make(const plat::com::Guid& instance, plat::input::DataFormat format,
                              uint32_t level) {
        plat::input::Device* d = nullptr;
        EXPECT_EQ(input->createDevice(instance, &d), plat::input::kOk);
        if (!d)
            return nullptr;
        devices.push_back(d);
        EXPECT_EQ(d->setCooperativeLevel(window, level), plat::input::kOk);
        EXPECT_EQ(d->setDataFormat(format), plat::input::kOk);
        return d;
    }

    plat::ui::Window* window = nullptr;
    plat::input::Input* input = nullptr;
    std::vector<plat::input::Device*> devices;
};
