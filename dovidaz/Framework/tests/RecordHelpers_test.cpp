/*
 * Checks the export list's fixed capacity and its reset, then the sorting of signed order words
 * and the choice between an external and an inline payload.
 */
#include "dovidaz/Framework/RecordHelpers.h"

#include "davade/pc/qoreport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

int g_exportWarnings = 0;

TEST(RecordHelpers, ExportListHolds128UntilTheLevelEnds) {
    ExportList_Reset();
    g_exportWarnings = 0;
    QoSetWarningHook([](const char*) { ++g_exportWarnings; });
    int objects[kExportListCapacity + 1];
    // Filling every slot succeeds, so the refusal and the single warning after the loop belong to
    // the one object past the capacity.
    for (int i = 0; i < kExportListCapacity; ++i)
        ASSERT_TRUE(ExportList_Add(&objects[i]));
    EXPECT_FALSE(ExportList_Add(&objects[kExportListCapacity]));
    EXPECT_EQ(g_exportWarnings, 1);
    EXPECT_EQ(ExportList_Count(), kExportListCapacity);
    EXPECT_EQ(ExportList_Get(127), &objects[127]);
    EXPECT_EQ(ExportList_Get(128), nullptr);
    ExportList_Reset();
    EXPECT_EQ(ExportList_Count(), 0);
    EXPECT_TRUE(ExportList_Add(&objects[0]));
    ExportList_Reset();
    QoSetWarningHook(nullptr);
}

TEST(RecordHelpers, OrderWordsAndPayloads) {
    OrderWordRecord records[] = {{3}, {INT_MIN}, {-1}, {INT_MAX}, {3}};
    std::vector<const OrderWordRecord*> sorted;
    for (const auto& r : records)
        sorted.push_back(&r);
    // The comparison is three-way, so std::sort needs the < 0. INT_MIN beside 3 rules out
    // comparing by subtraction, which would overflow.
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* a, const auto* b) { return CompareByOrderWord(a, b) < 0; });
    std::vector<int32_t> orders;
    for (const auto* r : sorted)
        orders.push_back(r->order);
    EXPECT_EQ(orders, (std::vector<int32_t>{INT_MIN, -1, 3, 3, INT_MAX}));
    EXPECT_EQ(CompareByOrderWord(&records[0], &records[4]), 0);

    uint8_t external[32], inlineStorage[8];
    // An external payload begins 16 bytes past its pointer; null selects the inline storage.
    EXPECT_EQ(PayloadAddress(external, inlineStorage), external + 16);
    EXPECT_EQ(PayloadAddress(nullptr, inlineStorage), inlineStorage);
}

}  // namespace
