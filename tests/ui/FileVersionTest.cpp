/*
 * Tests of the version reader and of the version display built on it. Most cases build a
 * TVersionBlock by hand and pass it with a file name to the TFileVersionInfo constructor, so no
 * file is read; only the first two tests read a module from disk. TFileVersion is then given such
 * an info object, or none, and the tests check the text its pattern produces, the form caption it
 * edits and the label it fills.
 */
#include "ui/FileVersion.h"

#include "base/Error.h"

#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace orbis
{
namespace
{

// Builds version info whose fixed part reads a.b.c.d: each pair is packed as high word then low
// word, so FixedVersion(2, 15, 0, 65535) gives FileVersionMS 0x0002000F and FileVersionLS
// 0x0000FFFF.
std::unique_ptr<TFileVersionInfo> FixedVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                               std::uint16_t d)
{
    TVersionBlock block;
    block.HasFixedInfo = true;
    // The first number is widened to 32 bits before the shift so that its bits land in the high
    // word.
    block.FileVersionMS = (std::uint32_t{a} << 16) | b;
    block.FileVersionLS = (std::uint32_t{c} << 16) | d;
    return std::make_unique<TFileVersionInfo>(QStringLiteral("module.dll"), block);
}

TEST(FileVersionInfoTest, ModuleCarriesTheProjectVersion)
{
    // With no path TryCreate reads the test program's own module, whose version is the project
    // prefix with ".0" joined on by literal concatenation; the FileVersion string and the static
    // GetVersionInfo must give the same text.
    const auto info = TFileVersionInfo::TryCreate();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ToString(), QStringLiteral(ORBIS_TEST_PROJECT_VERSION_PREFIX ".0"));
    EXPECT_EQ(info->GetString(QStringLiteral("FileVersion")), info->ToString());
    EXPECT_EQ(TFileVersion::GetVersionInfo(), info->ToString());
}

TEST(FileVersionInfoTest, OtherFilesHaveNoVersionBlock)
{
    // A path that does not exist yields a null pointer rather than an exception.
    EXPECT_EQ(TFileVersionInfo::TryCreate(QStringLiteral("/nonexistent/other.dll")), nullptr);
}

TEST(FileVersionInfoTest, FixedPartGivesFourNumbers)
{
    // 65535 is the largest value a 16-bit word holds, and it is printed in full, in decimal.
    EXPECT_EQ(FixedVersion(2, 15, 0, 65535)->ToString(), QStringLiteral("2.15.0.65535"));
}

TEST(FileVersionInfoTest, StringValueIsLookedUpUnderTheTranslationKey)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> Translations;
        const char* LangCharset;
        const char* Key;
    };
    // Each key is four hex digits of the language followed by four of the charset, and 1252 is
    // 0x04E4, so the first of two translations gives 040904e4. With no translation the lookup uses
    // 041904e3, which is 0x0419 and 1251 (0x04E3), and a key set with SetLangCharset takes the
    // place of the translations.
    const TCase cases[] = {
        {"first translation", {{0x0409, 1252}, {0x0419, 1251}}, "", "040904e4"},
        {"no translation", {}, "", "041904e3"},
        {"set key wins", {{0x0409, 1252}}, "040704b0", "040704b0"},
    };
    for (const TCase& c : cases)
    {
        // HasFixedInfo is left unset here, and ToString returns the FileVersion string value
        // rather than numbers.
        TVersionBlock block;
        block.Translations = c.Translations;
        const QString path = QStringLiteral("\\StringFileInfo\\%1\\FileVersion").arg(QLatin1String(c.Key));
        block.StringValues.insert(path, QStringLiteral("3.1 beta"));
        TFileVersionInfo info(QStringLiteral("module.dll"), block);
        // An empty key leaves the choice to the translation list.
        info.SetLangCharset(QString::fromLatin1(c.LangCharset));
        EXPECT_EQ(info.ToString(), QStringLiteral("3.1 beta")) << c.Name;
    }
}

TEST(FileVersionInfoTest, MissingStringValueNamesPathAndFile)
{
    TVersionBlock block;
    block.Translations = {{0x0409, 1252}};
    // There is one translation but no string values, so the FileVersion lookup under 040904e4
    // finds nothing.
    const TFileVersionInfo info(QStringLiteral("C:\\m.dll"), block);
    try
    {
        info.ToString();
        FAIL() << "expected an error";
    }
    catch (const EError& e)
    {
        // The message contains both the full lookup path and the quoted file path.
        EXPECT_STREQ(e.what(), "Ошибка при получении информации (\\StringFileInfo\\040904e4\\FileVersion) о "
                               "версии файла \"C:\\m.dll\"");
    }
}

TEST(FileVersionTest, PatternReplacesThePlaceholderInAnyCase)
{
    TFileVersion version(nullptr, FixedVersion(1, 2, 3, 4));
    EXPECT_EQ(version.Version(), QStringLiteral("1.2.3.4"));
    // Both spellings are replaced, so the placeholder is matched without regard to case and at
    // every occurrence.
    version.SetVersionPattern(QString::fromUtf8("Версия {VERSION}, {Version}"));
    EXPECT_EQ(version.Version(), QString::fromUtf8("Версия 1.2.3.4, 1.2.3.4"));
    // An empty pattern restores the default {version}.
    version.SetVersionPattern(QString());
    EXPECT_EQ(version.VersionPattern(), QStringLiteral("{version}"));
    EXPECT_EQ(version.Version(), QStringLiteral("1.2.3.4"));
}

TEST(FileVersionTest, WithoutVersionBlockShowsDashesAndLeavesTheCaption)
{
    QWidget form;
    form.setWindowTitle(QString::fromUtf8("Импорт Shape-файла"));
    // With no info object the version shows as dashes, and turning the caption on leaves the title
    // unchanged.
    TFileVersion version(&form, nullptr);
    EXPECT_EQ(version.Version(), QStringLiteral("-.-.-.-"));
    version.SetShowInFormCaption(true);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Импорт Shape-файла"));
}

TEST(FileVersionTest, CaptionGetsTheVersionOnceAndLosesItAgain)
{
    QWidget form;
    form.setWindowTitle(QString::fromUtf8("Импорт Shape-файла"));
    auto* version = new TFileVersion(&form, FixedVersion(1, 0, 0, 7));
    // Turning the caption on twice appends the version only once, in parentheses after a space.
    version->SetShowInFormCaption(true);
    version->SetShowInFormCaption(true);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Импорт Shape-файла (1.0.0.7)"));

    // A new pattern replaces the version shown rather than appending a second one.
    version->SetVersionPattern(QStringLiteral("v{version}"));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Импорт Shape-файла (v1.0.0.7)"));

    // Turning it off restores the caption without the suffix.
    version->SetShowInFormCaption(false);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Импорт Shape-файла"));
}

TEST(FileVersionTest, UpdateTakesACaptionSetSinceAsTheBase)
{
    QWidget form;
    form.setWindowTitle(QStringLiteral("Old"));
    TFileVersion version(&form, FixedVersion(1, 0, 0, 0));
    version.SetShowInFormCaption(true);
    // A title set after the caption was turned on becomes the new base when Update runs.
    form.setWindowTitle(QStringLiteral("New"));
    version.Update();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("New (1.0.0.0)"));
}

TEST(FileVersionTest, LabelShowsTheVersion)
{
    QLabel label;
    TFileVersion version(nullptr, FixedVersion(4, 3, 2, 1));
    // Setting the label fills it at once, with no call to Update.
    version.SetVersionLabel(&label);
    EXPECT_EQ(label.text(), QStringLiteral("4.3.2.1"));
}

} // namespace
} // namespace orbis
