/*
 * Records the name and value that QoSetPropertyByIndex passes to an object's SetPropertyByName,
 * and compares the whole list with what indices 0, 16 and 42 should give. The same list is
 * compared again after the out-of-range and null calls, so one extra or reordered call fails the
 * test.
 */
#include "dovidaz/GUI/GUIAnimatable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class AnimatableRecorder : public GUIAnimatable {
public:
    void SetPropertyByName(const char* name, float value) override {
        calls.emplace_back(name, value);
    }
    std::vector<std::pair<std::string, float>> calls;
};

TEST(GUIAnimatable, SetsThePropertyOfAnIndexByName) {
    AnimatableRecorder object;
    QoSetPropertyByIndex(&object, 1.5f, 0);
    QoSetPropertyByIndex(&object, 0.25f, 16);
    QoSetPropertyByIndex(&object, 3.0f, 42);
    const std::vector<std::pair<std::string, float>> expected = {
        {"Position X", 1.5f}, {"Colour A", 0.25f}, {"Frame", 3.0f}};
    EXPECT_EQ(object.calls, expected);

    // Outside 0 to 42 nothing is set; a null object is left alone.
    for (int32_t index : {-1, 43, 1000, INT32_MIN})
        QoSetPropertyByIndex(&object, 9.0f, index);
    QoSetPropertyByIndex(nullptr, 9.0f, 0);
    EXPECT_EQ(object.calls, expected);
}

}  // namespace
