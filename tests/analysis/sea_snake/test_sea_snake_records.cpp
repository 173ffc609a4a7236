/*
 * Pins the byte layout of a cleared sea snake record and checks that the analysis context of a
 * newly built root board already holds a record without a pattern.
 */
#include "board/analysis_context.h"
#include "board/sea_snake_records.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SeaSnakeRecord, EmptyRecordBytes)
{
    TSeaSnakeRecord record;
    // No value expected below is 0x5A, so a checked byte that Clear leaves untouched fails the
    // test.
    std::memset(static_cast<void*>(&record), 0x5A, sizeof(record));
    record.Clear();
    uint8_t bytes[sizeof(TSeaSnakeRecord)];
    std::memcpy(bytes, &record, sizeof(record));
    // Stops the test on another size, as the fixed offsets up to 33 would no longer fit.
    ASSERT_EQ(sizeof(bytes), 34u);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(bytes[i], 255) << "byte " << i;
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[6], 0);
    EXPECT_EQ(bytes[30], 0) << "field list count";
    EXPECT_EQ(static_cast<int8_t>(bytes[31]), -1);
    EXPECT_EQ(static_cast<int8_t>(bytes[32]), -1);
    EXPECT_EQ(bytes[33], 0);
    EXPECT_FALSE(record.HasPattern());
}

TEST(SeaSnakeRecord, ContextStartsWithoutPattern)
{
    TChessboard root(true);
    // Must stay a reference: the address comparison at the end would fail on a copy.
    const TSeaSnakeRecord& record = root.m_pAnalysisContext->SeaSnakeRecord();
    EXPECT_FALSE(record.HasPattern());
    EXPECT_EQ(record.m_cSeaSnakeApproachField, NO_FIELD);
    EXPECT_EQ(record.m_cFigure, NO_FIELD);
    EXPECT_EQ(record.m_cPinnedRookField, -1);
    EXPECT_EQ(record.m_FigureFields.m_cCount, 0);
    // The heuristic's parameter fields are the record's first bytes.
    EXPECT_EQ(&root.m_pAnalysisContext->m_cSeaSnakePendulumField2, &record.m_cSeaSnakePendulumField2);
}
