// Tables written by an independent writer (GDAL through its Python bindings), read back.

#include "dbf/Dbf.h"
#include "platform/CodePages.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orbis;
using namespace orbis::test;

namespace
{

// Writes one table per language driver: three rows, the second deleted (kept in the file by
// turning off the repacking), the third with every field unset, which GDAL writes in the
// conventional null forms (asterisks for numbers, zeros for dates).
const char* const WriterScript = R"PY(
import sys
from osgeo import gdal, ogr
ogr.UseExceptions()
gdal.UseExceptions()
folder = sys.argv[1]
drv = ogr.GetDriverByName('ESRI Shapefile')
tables = [('g_00', 'UTF-8', 'Москва И Ёж'), ('g_26', 'LDID/38', 'Москва И Ёж'),
          ('g_57', 'LDID/87', 'Cafe'), ('g_65', 'LDID/101', 'Москва И Ёж'),
          ('g_C9', 'LDID/201', 'Москва И Ёж')]
for name, encoding, text in tables:
    path = folder + '/' + name + '.dbf'
    ds = drv.CreateDataSource(path)
    layer = ds.CreateLayer(name, geom_type=ogr.wkbNone, options=['ENCODING=' + encoding])
    for field, kind in [('NAME', ogr.OFTString), ('SMALL', ogr.OFTInteger), ('BIG', ogr.OFTInteger64),
                        ('REAL', ogr.OFTReal), ('WHEN', ogr.OFTDate)]:
        layer.CreateField(ogr.FieldDefn(field, kind))
    flag = ogr.FieldDefn('OK', ogr.OFTInteger)
    flag.SetSubType(ogr.OFSTBoolean)
    layer.CreateField(flag)
    for row in range(3):
        feature = ogr.Feature(layer.GetLayerDefn())
        if row < 2:
            feature.SetField('NAME', text if row == 0 else 'deleted')
            feature.SetField('SMALL', -7)
            feature.SetField('BIG', 12345678901234)
            feature.SetField('REAL', -1234.5)
            feature.SetField('WHEN', '2001/05/17')
            feature.SetField('OK', 1)
        layer.CreateFeature(feature)
    ds = None
    ds = gdal.OpenEx(path, gdal.OF_VECTOR | gdal.OF_UPDATE, open_options=['AUTO_REPACK=NO'])
    ds.GetLayer(0).DeleteFeature(1)
    ds = None
)PY";

// Checks for GDAL by running a shell command that succeeds only if /usr/bin/ogr2ogr is executable
// and python3 can import ogr from osgeo; any nonzero exit status counts as absent.
bool GdalAvailable()
{
    return std::system(
               "test -x /usr/bin/ogr2ogr && /usr/bin/python3 -c 'from osgeo import ogr' 2>/dev/null") == 0;
}

} // namespace

TEST(DbfGdalTest, ReadsTablesOfEveryLanguageDriverWithDeletedAndNullRows)
{
    // Without GDAL the test is skipped rather than failed, so the suite still passes on machines
    // that lack it.
    if (!GdalAvailable())
        GTEST_SKIP() << "GDAL (gdal-bin, python3-gdal) is not installed";
    TTempDir dir;
    WriteAll(dir.File("write.py"), WriterScript);
    // The script writes all five tables into the temporary folder; a nonzero exit stops the test
    // here, before any table is opened.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + dir.File("write.py") + " " + dir.Path().string()).c_str()),
              0);

    struct TCase
    {
        const char* Table;
        std::uint8_t LangId;
        std::uint32_t CodePage; // the user's choice, as the import sets it
        const char* Text;
    };
    // Rows follow the script's table list. The expected header byte is the LDID number in hex
    // (LDID/38 gives 0x26, LDID/201 gives 0xC9) and 0 for UTF-8. The code page is set separately,
    // as the reader's choice.
    const TCase cases[] = {
        {"g_00.dbf", 0x00, CpUtf8, "Москва И Ёж"}, {"g_26.dbf", 0x26, 866, "Москва И Ёж"},
        {"g_57.dbf", 0x57, 1251, "Cafe"},          {"g_65.dbf", 0x65, 866, "Москва И Ёж"},
        {"g_C9.dbf", 0xC9, 1251, "Москва И Ёж"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Table);
        TDbf table;
        OpenTable(table, dir.File(c.Table));
        table.SetUseCodePage(c.CodePage);
        EXPECT_EQ(table.DbfFile().HeaderLangId(), c.LangId);
        // A zero language byte is expected to read as xBaseIII and any other as xBaseV.
        EXPECT_EQ(table.DbfVersion(), c.LangId == 0 ? TXBaseVersion::xBaseIII : TXBaseVersion::xBaseV);
        ASSERT_EQ(table.FieldCount(), 6);
        // The sixth kind is ftInteger, like SMALL: the Boolean subtype set in the script does not
        // survive into the file.
        const TFieldType kinds[] = {TFieldType::ftString, TFieldType::ftInteger, TFieldType::ftLargeint,
                                    TFieldType::ftFloat,  TFieldType::ftDate,    TFieldType::ftInteger};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(table.FieldDefs()[static_cast<std::size_t>(i)].DataType, kinds[i]) << i;
        // The count includes the deleted second row.
        EXPECT_EQ(table.RecordCount(), 3);

        table.First();
        std::string text = table.GetAsString(0);
        if (c.CodePage == CpUtf8) // the import's decoding of UTF-8 passed through as ANSI text
            text = CodePageToUtf8(Utf8ToAnsi(text), CpUtf8);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(table.GetAsInteger(1), -7);
        EXPECT_EQ(table.GetAsLargeInt(2), 12345678901234);
        EXPECT_DOUBLE_EQ(table.GetAsFloat(3), -1234.5);
        // 37028.0 days is 2001-05-17, the date the script stored, as the OLE date conversion in
        // CellValueTest also shows.
        EXPECT_DOUBLE_EQ(table.GetAsDateTime(4), 37028.0);
        EXPECT_EQ(table.GetAsInteger(5), 1); // shapefiles keep Booleans as N(9)

        // Next passes over deleted record 2, so the cursor lands on record 3, the row with every
        // field unset.
        table.Next(); // row 2 is deleted
        EXPECT_EQ(table.RecNo(), 3);
        for (const int i : {0, 1, 2, 3, 5})
            EXPECT_TRUE(table.IsNull(i)) << i;
        // The zero-filled date is not checked with IsNull. ReadValue is expected to flag it as an
        // impossible date instead, which is why index 4 is left out of the loop above.
        EXPECT_TRUE(table.ReadValue(4).ImpossibleDate);

        // Moving by record number reaches the deleted row. Its text is still intact because
        // AUTO_REPACK=NO kept it in the file.
        ASSERT_TRUE(table.GoToRecord(2));
        EXPECT_TRUE(table.IsDeleted());
        EXPECT_EQ(table.GetAsString(0), "deleted");
    }
}
