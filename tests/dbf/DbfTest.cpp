/*
 * Opens a two-row table through OpenTable and checks that field definitions and first-row values
 * come back with the expected kinds, sizes and conversions. It then checks that a row of blank
 * fields reads as all null with zero or empty defaults, and that stepping past the last row sets
 * Eof.
 */
#include "dbf/Dbf.h"

#include "TestSupport.h"
#include "dbf/DbfErrors.h"

#include <gtest/gtest.h>

using namespace orbis;
using namespace orbis::test;

TEST(DbfTest, ReadsFieldsAndValuesOfASimpleTable)
{
    TTempDir dir;
    const std::string file = WriteTable(
        dir, "roads.dbf",
        {{"NAME", 'C', 20}, {"POP", 'N', 10}, {"AREA", 'N', 12, 3}, {"BUILT", 'D', 8}, {"FLAG", 'L', 1}},
        {{"Main", "12345", "1.500", "20010517", "T"}, {"", "", "", "", ""}});
    TDbf table;
    OpenTable(table, file);
    ASSERT_EQ(table.FieldCount(), 5);
    const auto& defs = table.FieldDefs();
    EXPECT_EQ(defs[0].Name, "NAME");
    EXPECT_EQ(defs[0].DataType, TFieldType::ftString);
    EXPECT_EQ(defs[0].Size, 20);
    // A ten-digit numeric field without decimals is typed ftLargeint, with its size reported as 0.
    EXPECT_EQ(defs[1].DataType, TFieldType::ftLargeint);
    EXPECT_EQ(defs[1].Size, 0);
    EXPECT_EQ(defs[2].DataType, TFieldType::ftFloat);
    EXPECT_EQ(defs[2].Precision, 3);
    EXPECT_EQ(defs[3].DataType, TFieldType::ftDate);
    EXPECT_EQ(defs[4].DataType, TFieldType::ftBoolean);

    table.First();
    ASSERT_FALSE(table.Eof());
    EXPECT_EQ(table.GetAsString(0), "Main");
    EXPECT_EQ(table.GetAsInteger(1), 12345);
    EXPECT_DOUBLE_EQ(table.GetAsFloat(2), 1.5);
    EXPECT_DOUBLE_EQ(table.GetAsDateTime(3), 37028.0);
    EXPECT_TRUE(table.GetAsBoolean(4));

    table.Next();
    ASSERT_FALSE(table.Eof());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(table.IsNull(i)) << i;
    EXPECT_EQ(table.GetAsString(0), "");
    EXPECT_EQ(table.GetAsInteger(1), 0);
    EXPECT_EQ(table.GetAsDateTime(3), 0.0);
    table.Next();
    EXPECT_TRUE(table.Eof());
    // Stepping past the end leaves the cursor on the last record, so RecNo stays 2.
    EXPECT_EQ(table.RecNo(), 2);
}
