/*
 * Tests how the language-driver byte in a DBF header becomes a code page and a translation mode,
 * and how character values reach the caller as UTF-8. Most cases write a one-field character table
 * with chosen driver and raw bytes, open it, and optionally call SetUseCodePage before reading the
 * first value. Because the call comes after opening, it overrides whatever the driver implied. The
 * free functions LangIdToCodePage, LangIdForCodePage and TranslateString are also checked
 * directly. The last test builds a TDbfGlobals with other ANSI and OEM code pages to show that the
 * defaults and the translation modes follow them.
 */
#include "dbf/Dbf.h"
#include "dbf/DbfGlobals.h"
#include "dbf/DbfTranslation.h"
#include "dbf/LangId.h"
#include "platform/CodePages.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace orbis;
using namespace orbis::test;

namespace
{

// UTF-8 text used as the expected result; Utf8ToCodePage turns it into the stored bytes for each
// code page under test.
const std::string Moscow = "Москва";

/// A one-field table holding aBytes, with the language driver aLangId.
std::string CharacterTable(const TTempDir& aDir, std::uint8_t aLangId, const std::string& aBytes,
                           std::uint8_t aVersion = 0x03)
{
    TDbfWriterOptions options;
    options.LangId = aLangId;
    options.Version = aVersion;
    // An empty value would give a zero-length column, so the length is at least 1; for example ""
    // gives a one-byte field holding a blank.
    const int length = std::max<int>(1, static_cast<int>(aBytes.size()));
    return WriteTable(aDir, "t.dbf", {{"NAME", 'C', length}}, {{aBytes}}, options);
}

/// What the import receives for the value after setting the working code page (0: leave it).
std::string ReadAs(const TTempDir& aDir, std::uint8_t aLangId, const std::string& aBytes,
                   std::uint32_t aCodePage, std::uint8_t aVersion = 0x03)
{
    TDbf table;
    // The table is opened first, so the code page chosen from the driver byte is in place before
    // any override below.
    OpenTable(table, CharacterTable(aDir, aLangId, aBytes, aVersion));
    // Zero means keep the code page that opening derived from the driver byte.
    if (aCodePage != 0)
        table.SetUseCodePage(aCodePage);
    return table.GetAsString(0);
}

} // namespace

TEST(DbfCodePageTest, LanguageDriversGiveCodePages)
{
    // Each pair is a driver byte and its expected code page; 0 stands for a driver with no code
    // page, as for 0x00, 0x05 and 0xF0.
    const std::pair<std::uint8_t, std::uint32_t> cases[] = {
        {0x00, 0},    {0x01, 437}, {0x26, 866}, {0x65, 866},  {0xC9, 1251}, {0x57, 1252},
        {0x03, 1252}, {0x4D, 936}, {0x69, 620}, {0xCB, 1253}, {0x05, 0},    {0xF0, 0},
    };
    for (const auto& [langId, codePage] : cases)
        EXPECT_EQ(LangIdToCodePage(langId), codePage) << static_cast<int>(langId);
    // The reverse lookup can yield one driver per code page even though several bytes map to it;
    // 866 comes back as 0x65, not 0x26.
    EXPECT_EQ(LangIdForCodePage(1251), 0xC9);
    EXPECT_EQ(LangIdForCodePage(1252), 0x57);
    EXPECT_EQ(LangIdForCodePage(866), 0x65);
    // 65001 (UTF-8) has no driver byte, so the lookup gives 0.
    EXPECT_EQ(LangIdForCodePage(65001), 0);
}

TEST(DbfCodePageTest, OpeningSetsCodePagesAndTranslationMode)
{
    struct TCase
    {
        std::uint8_t LangId;
        std::uint8_t FileLangId;
        std::uint32_t FileCodePage;
        std::uint32_t UseCodePage;
        TTranslationMode Mode;
    };
    using M = TTranslationMode;
    // With the default globals, 1251 needs no translation, 866 is the simple mode, 1252 the
    // advanced one, and 620 has none available; a header without a driver or with a code-page-less
    // driver keeps FileCodePage 0 but works in 1251.
    const TCase cases[] = {
        {0x00, 0xC9, 0, 1251, M::tmNoneNeeded},    // no driver: the default one
        {0xC9, 0xC9, 1251, 1251, M::tmNoneNeeded}, //
        {0x65, 0x65, 866, 866, M::tmSimple},       //
        {0x26, 0x26, 866, 866, M::tmSimple},       //
        {0x57, 0x57, 1252, 1252, M::tmAdvanced},   //
        {0x05, 0x05, 0, 1251, M::tmNoneNeeded},    // a driver without code page keeps its ID
        {0x69, 0x69, 620, 620, M::tmNoneAvailable},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.LangId));
        TTempDir dir;
        TDbf table;
        OpenTable(table, CharacterTable(dir, c.LangId, "abc"));
        // Header-level values (raw driver byte, effective driver, file and working code pages)
        // come from the underlying file object rather than from TDbf.
        const TDbfFile& file = table.DbfFile();
        EXPECT_EQ(file.HeaderLangId(), c.LangId);
        EXPECT_EQ(file.FileLangId(), c.FileLangId);
        EXPECT_EQ(file.FileCodePage(), c.FileCodePage);
        EXPECT_EQ(file.UseCodePage(), c.UseCodePage);
        EXPECT_EQ(table.TranslationMode(), c.Mode);
    }
}

// The client's working code page governs the conversion, whatever the header said; UTF-8 bytes
// pass unchanged (read as ANSI text) for the client to decode.
TEST(DbfCodePageTest, WorkingCodePageSetAfterOpeningGovernsTheConversion)
{
    const std::string cp1251 = Utf8ToCodePage(Moscow, 1251);
    const std::string cp866 = Utf8ToCodePage(Moscow, 866);
    const std::string koi8 = Utf8ToCodePage(Moscow, 20866);
    const std::string macCyrillic = Utf8ToCodePage(Moscow, 10007);
    struct TCase
    {
        std::uint8_t LangId;
        std::string Bytes;
        std::uint32_t Set;
        std::string Expected;
    };
    // Set 0 relies on the driver alone; in the last two cases the bytes do not match what the
    // header implies, so the expected text is lossy or garbled rather than Moscow.
    const TCase cases[] = {
        {0x00, cp1251, 1251, Moscow},
        {0xC9, cp1251, 1251, Moscow},
        {0x00, cp866, 866, Moscow},
        {0xC9, cp866, 866, Moscow},
        {0x65, cp1251, 1251, Moscow},
        {0x65, cp866, 866, Moscow},
        {0x26, cp866, 0, Moscow},
        {0x65, cp866, 0, Moscow},
        {0xC9, cp1251, 0, Moscow},
        {0x57, cp866, 866, Moscow},
        {0x00, koi8, 20866, Moscow},
        {0x57, macCyrillic, 10007, Moscow},
        {0x57, "Caf\xE9", 0, "Caf?"},                  // 1252 to ANSI 1251: a letter 1251 lacks
        {0x00, cp866, 0, CodePageToUtf8(cp866, 1251)}, // garbled: the header does not say 866
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        // A fresh directory per case keeps each table's file separate.
        EXPECT_EQ(ReadAs(dir, c.LangId, c.Bytes, c.Set), c.Expected)
            << "driver " << static_cast<int>(c.LangId) << ", set " << c.Set;
    }
}

TEST(DbfCodePageTest, Utf8BytesPassUnchangedAsAnsiTextWhateverTheDriver)
{
    // "ИВАНОВ Ёж" holds the bytes D0 98 and D0 81: 0x98 has no letter in 1251.
    const std::string words = "ИВАНОВ Ёж №5";
    // Drivers for none, 866, 1252, 1251 and the 0x26 form of 866, so the result must not depend on
    // the header.
    for (const std::uint8_t langId :
         {std::uint8_t{0x00}, std::uint8_t{0x26}, std::uint8_t{0x57}, std::uint8_t{0x65}, std::uint8_t{0xC9}})
    {
        TTempDir dir;
        TDbf table;
        OpenTable(table, CharacterTable(dir, langId, words));
        // Setting CpUtf8 makes the bytes pass without conversion; GetAsString then yields them
        // read as ANSI text, so Utf8ToAnsi must give back exactly the stored bytes, including
        // 0x98.
        table.SetUseCodePage(CpUtf8);
        const std::string text = table.GetAsString(0);
        EXPECT_EQ(Utf8ToAnsi(text), words) << static_cast<int>(langId);
        // Decoding those recovered bytes as UTF-8 is the step left to the client, and it must
        // reproduce the original words.
        EXPECT_EQ(CodePageToUtf8(Utf8ToAnsi(text), CpUtf8), words) << static_cast<int>(langId);
    }
}

TEST(DbfCodePageTest, LongValuesAreConvertedWhole)
{
    TTempDir dir;
    // 0xF8 is the degree sign in 866 and in 437; 1251 has it too.
    const std::string bytes(1100, '\xF8');
    std::string degrees;
    for (int i = 0; i < 1100; ++i)
        degrees += "°";
    // Each stored byte becomes the two-byte UTF-8 degree sign, so 1100 bytes in give 2200 bytes
    // out, checked for both OEM pages.
    EXPECT_EQ(ReadAs(dir, 0x00, bytes, 866, 0xF5), degrees);
    EXPECT_EQ(ReadAs(dir, 0x00, bytes, 437, 0xF5), degrees);
}

TEST(DbfCodePageTest, FieldNamesAreReadAsAnsiText)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.LangId = 0x65;
    // The field name is stored in 1251 bytes while the driver says 866; the expected name shows
    // names are decoded as ANSI, not with the driver's code page.
    const std::string file =
        WriteTable(dir, "t.dbf", {{Utf8ToCodePage("ИМЯ", 1251), 'C', 4}}, {{"x"}}, options);
    TDbf table;
    OpenTable(table, file);
    EXPECT_EQ(table.FieldDefs()[0].Name, "ИМЯ");
}

TEST(DbfCodePageTest, UninstalledCodePageLeavesBytesUnconverted)
{
    TTempDir dir;
    const std::string bytes = "\x80\x81\xE0";
    // Driver 0x69 maps to 620, for which no translation is available, so the bytes stay as they
    // are and then read as ANSI 1251.
    EXPECT_EQ(ReadAs(dir, 0x69, bytes, 0), CodePageToUtf8(bytes, 1251));
}

TEST(DbfCodePageTest, TranslateStringFollowsThePlatformConversions)
{
    const std::string cp1251 = Utf8ToCodePage(Moscow, 1251);
    const std::string cp866 = Utf8ToCodePage(Moscow, 866);
    EXPECT_EQ(TranslateString(cp866, 866, 1251), cp1251);
    EXPECT_EQ(TranslateString(cp1251, 1251, 866), cp866);
    EXPECT_EQ(TranslateString(cp1251, 1251, 1251), cp1251);
    // A UTF-8 source is returned unchanged rather than translated.
    EXPECT_EQ(TranslateString(Moscow, CpUtf8, 1251), Moscow);
    // Code page 620 is not converted, so the bytes come back as given.
    EXPECT_EQ(TranslateString("\x80\x81", 620, 1251), "\x80\x81");
    // A two-byte character of 936 with no 1251 counterpart becomes a single '?', not one per byte.
    EXPECT_EQ(TranslateString("\xD6\xD0", 936, 1251), "?");
    EXPECT_EQ(TranslateString("", 866, 1251), "");
}

// Where the platform's code pages differ, the defaults follow them: the driver of the ANSI code
// page is the default one, the OEM code page is the simple translation.
TEST(DbfCodePageTest, GlobalsFollowOtherPlatformCodePages)
{
    // Constructed with ANSI 1252 and OEM 850: the 1252 driver 0x57 becomes the default for new
    // tables, 850 gets the simple mode, and 1251, now neither, the advanced one.
    const TDbfGlobals globals(1252, 850);
    EXPECT_EQ(globals.DefaultCreateLangId(), 0x57);
    EXPECT_EQ(globals.DefaultCodePage(), 1252u);
    EXPECT_EQ(globals.TranslationModeFor(850), TTranslationMode::tmSimple);
    EXPECT_EQ(globals.TranslationModeFor(1251), TTranslationMode::tmAdvanced);

    // A UTF-8 ANSI code page has no driver byte, so new tables get driver 0 while the default code
    // page is CpUtf8 itself.
    const TDbfGlobals utf8System(CpUtf8, 437);
    EXPECT_EQ(utf8System.DefaultCreateLangId(), 0);
    EXPECT_EQ(utf8System.DefaultCodePage(), CpUtf8);

    TTempDir dir;
    TDbf table(globals);
    // The globals are passed to the table, so driver 0x02 (850) is the OEM page here and 0x82
    // decodes as e acute.
    OpenTable(table, CharacterTable(dir, 0x02, "Caf\x82")); // 850: e acute
    EXPECT_EQ(table.TranslationMode(), TTranslationMode::tmSimple);
    EXPECT_EQ(table.GetAsString(0), "Café");
}
