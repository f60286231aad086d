#include "host/gui/AttributeTableModel.h"

#include "HostTestSupport.h"
#include "host/storage/SqliteDatabase.h"

#include <gtest/gtest.h>

namespace orbis
{
namespace
{

class AttributeTableModelTest : public ::testing::Test
{
protected:
    AttributeTableModelTest() : Db(Dir.File("table.sqlite"), true)
    {
        // A name that needs quoting, as names from files may.
        Db.Exec("CREATE TABLE \"my \"\"table\"(orbis_object INTEGER PRIMARY KEY, \"NAME\" TEXT, \"N\" INTEGER, "
                "\"X\" REAL)");
        TSqliteTransaction transaction(Db);
        TSqliteStatement insert(Db.Handle(), "INSERT INTO \"my \"\"table\" VALUES(?1, ?2, ?3, ?4)");
        for (int i = 1; i <= Rows; ++i)
        {
            insert.Reset().BindInt64(1, 1000 + i).BindText(2, "строка " + std::to_string(i));
            insert.BindInt64(3, (i * 7919) % Rows);
            if (i % 10)
                insert.BindDouble(4, i / 4.0);
            insert.Execute();
        }
        transaction.Commit();
    }

    static constexpr int Rows = 100000;
    test::TTempDir Dir;
    TSqliteDatabase Db;
};

TEST_F(AttributeTableModelTest, PagesAreReadOnlyWhenShown)
{
    TAttributeTableModel model(Db, "my \"table", {"NAME", "N", "X"});
    EXPECT_EQ(model.rowCount(), Rows);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Объект"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "N");
    EXPECT_EQ(model.PagesRead(), 0);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString::fromUtf8("строка 1"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "0000000003E9");
    EXPECT_EQ(model.data(model.index(Rows - 1, 1)).toString(), QString::fromUtf8("строка 100000"));
    EXPECT_EQ(model.data(model.index(50000, 2)).toLongLong(), (50001ll * 7919) % Rows);
    EXPECT_FALSE(model.data(model.index(9, 3)).isValid()) << "NULL stays empty";
    EXPECT_EQ(model.data(model.index(10, 3)).toDouble(), 11 / 4.0);
    EXPECT_EQ(model.PagesRead(), 3);
    model.data(model.index(1, 1));
    EXPECT_EQ(model.PagesRead(), 3) << "a row of a page read before";
}

TEST_F(AttributeTableModelTest, SortsByAColumnAndFindsObjects)
{
    TAttributeTableModel model(Db, "my \"table", {"NAME", "N", "X"});
    model.sort(2, Qt::DescendingOrder);
    EXPECT_EQ(model.rowCount(), Rows);
    EXPECT_EQ(model.data(model.index(0, 2)).toLongLong(), Rows - 1);
    EXPECT_EQ(model.data(model.index(1, 2)).toLongLong(), Rows - 2);
    model.sort(3, Qt::AscendingOrder);
    EXPECT_FALSE(model.data(model.index(0, 3)).isValid()) << "NULLs first";
    EXPECT_EQ(model.data(model.index(Rows / 10, 3)).toDouble(), 0.25);
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString::fromUtf8("строка 1"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString::fromUtf8("строка 10"));
    EXPECT_EQ(model.ObjectOfRow(1), 1010);
    EXPECT_EQ(model.RowOfObject(1010), 1);
    EXPECT_EQ(model.RowOfObject(5), -1);
}

} // namespace
} // namespace orbis
