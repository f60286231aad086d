/*
 * Checks TRegistry, which keeps registry keys in one text file in regedit export format and takes
 * the file's name from ORBIS_REGISTRY or from the user's configuration folder. The fixture points
 * ORBIS_REGISTRY at a new temporary folder for each test, so every TRegistry made in a test reads
 * and writes that one file. Tests cover the written format, case-insensitive lookups, relative and
 * absolute paths and deleting key trees. They also cover reading hand-written exports, refusing
 * damaged files, creating missing folders and keeping every key when several processes write at
 * once.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbis;

namespace
{

// Read in binary mode so line endings are compared exactly as written.
std::string ReadFile(const std::filesystem::path& aPath)
{
    std::ifstream stream(aPath, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& aPath, const std::string& aText)
{
    std::ofstream(aPath, std::ios::binary) << aText;
}

/// Points the registry at a file in a fresh temporary folder.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orbis-registry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
        FFile = FFolder / "registry.reg";
        ::setenv("ORBIS_REGISTRY", FFile.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("ORBIS_REGISTRY");
        std::filesystem::remove_all(FFolder);
    }

    std::filesystem::path FFolder;
    std::filesystem::path FFile;
};

} // namespace

TEST_F(RegistryTest, WritesKeysInTheExportFormatAndReadsThemBack)
{
    TRegistry writer(TRegistryRoot::rrLocalMachine);
    ASSERT_TRUE(
        writer.OpenKey("\\Software\\Norda\\GIS\\AddOns\\{0123ABCD-4567-89EF-0123-456789ABCDEF}", true));
    writer.WriteString("", "Импорт Shape-файлов");
    writer.WriteString("Active", "1");
    writer.WriteString("Path", "C:\\Program Files\\\"Orbis\"");

    // Every ancestor key gets its own bracketed section, and the default value is written as @.
    // Backslashes and quotes inside values are escaped, and lines end in a plain LF.
    EXPECT_EQ(ReadFile(FFile),
              "Windows Registry Editor Version 5.00\n"
              "\n[HKEY_LOCAL_MACHINE\\Software]\n"
              "\n[HKEY_LOCAL_MACHINE\\Software\\Norda]\n"
              "\n[HKEY_LOCAL_MACHINE\\Software\\Norda\\GIS]\n"
              "\n[HKEY_LOCAL_MACHINE\\Software\\Norda\\GIS\\AddOns]\n"
              "\n[HKEY_LOCAL_MACHINE\\Software\\Norda\\GIS\\AddOns\\{0123ABCD-4567-89EF-0123-"
              "456789ABCDEF}]\n"
              "@=\"Импорт Shape-файлов\"\n"
              "\"Active\"=\"1\"\n"
              "\"Path\"=\"C:\\\\Program Files\\\\\\\"Orbis\\\"\"\n");

    // Another object, other case: names compare without regard to case.
    TRegistry reader(TRegistryRoot::rrLocalMachine);
    // A second object reads the file anew, and names that differ only in case still match.
    ASSERT_TRUE(
        reader.OpenKey("\\SOFTWARE\\norda\\gis\\addons\\{0123abcd-4567-89ef-0123-456789abcdef}", false));
    EXPECT_EQ(reader.ReadString(""), "Импорт Shape-файлов");
    EXPECT_EQ(reader.ReadString("ACTIVE"), "1");
    EXPECT_EQ(reader.ReadString("Path"), "C:\\Program Files\\\"Orbis\"");
    // A missing value reads as an empty string rather than raising.
    EXPECT_EQ(reader.ReadString("Missing"), "");
    EXPECT_TRUE(reader.ValueExists("active"));
    EXPECT_FALSE(reader.ValueExists("Missing"));
    EXPECT_EQ(reader.GetValueNames(), (std::vector<std::string>{"", "Active", "Path"}));

    // The same key under another root is a different key.
    TRegistry classes(TRegistryRoot::rrClassesRoot);
    // Under rrClassesRoot the path does not exist, so KeyExists and OpenKey without create both
    // answer false.
    EXPECT_FALSE(classes.KeyExists("\\Software\\Norda"));
    EXPECT_FALSE(classes.OpenKey("\\Software\\Norda", false));
}

TEST_F(RegistryTest, ResolvesRelativePathsEnumeratesAndDeletesKeyTrees)
{
    TRegistry registry(TRegistryRoot::rrClassesRoot);
    ASSERT_TRUE(registry.OpenKey("\\CLSID", true));
    for (const char* name : {"{B}", "{a}", "{C}"})
    {
        ASSERT_TRUE(registry.OpenKey(std::string("\\CLSID\\") + name + "\\InprocServer32", true));
        registry.WriteString("", std::string("/lib/") + name + ".so");
    }
    ASSERT_TRUE(registry.OpenKey("\\CLSID", false));
    EXPECT_EQ(registry.CurrentPath(), "CLSID");
    // Subkeys are listed in case-insensitive order, so {a} comes before {B}.
    EXPECT_EQ(registry.GetKeyNames(), (std::vector<std::string>{"{a}", "{B}", "{C}"}));
    EXPECT_TRUE(registry.KeyExists("{B}\\InprocServer32")); // relative to the open key
    EXPECT_FALSE(registry.KeyExists("\\{B}"));              // absolute

    ASSERT_TRUE(registry.OpenKey("{B}", false)); // relative open
    // The current path has no leading backslash and grows by the relative part just opened.
    EXPECT_EQ(registry.CurrentPath(), "CLSID\\{B}");
    EXPECT_EQ(registry.GetKeyNames(), (std::vector<std::string>{"InprocServer32"}));

    // Deletion ignores case and removes the whole subtree. Deleting the same key again, or
    // deleting the root, answers false.
    EXPECT_TRUE(registry.DeleteKey("\\CLSID\\{b}"));
    EXPECT_FALSE(registry.DeleteKey("\\CLSID\\{b}"));
    EXPECT_FALSE(registry.DeleteKey("\\"));
    // The open key is gone: writing into it fails instead of bringing it back silently.
    EXPECT_THROW(registry.WriteString("x", "y"), ERegistryError);
    // With no key open, a path without a leading backslash starts at the root.
    registry.CloseKey();
    ASSERT_TRUE(registry.OpenKey("CLSID", false));
    EXPECT_EQ(registry.GetKeyNames(), (std::vector<std::string>{"{a}", "{C}"}));
    // The deleted subtree is gone from the file itself, not only hidden from lookups.
    EXPECT_EQ(ReadFile(FFile).find("{B}"), std::string::npos);
}

TEST_F(RegistryTest, ReadsHandWrittenExportsAndKeepsValuesItDoesNotInterpret)
{
    // A file as a user might write it: a byte order mark, CRLF line ends and a comment line. It
    // also holds a dword value, a hex(1) value continued onto a second line by a trailing
    // backslash, and a later [-...] section that deletes a key defined above it.
    WriteFile(FFile, "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                     "\r\n"
                     "; a comment\r\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Test]\r\n"
                     "\"Count\"=dword:00000010\r\n"
                     "\"Lines\"=hex(1):41,00,0a,00,\\\r\n"
                     "  42,00,00,00\r\n"
                     "\"Text\"=\"a\\\\b\\\"c\"\r\n"
                     "\r\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Gone]\r\n"
                     "@=\"x\"\r\n"
                     "[-HKEY_LOCAL_MACHINE\\Software\\Gone]\r\n");
    TRegistry registry(TRegistryRoot::rrLocalMachine);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Test", false));
    EXPECT_EQ(registry.ReadString("Text"), "a\\b\"c");
    // The two hex(1) lines are joined before decoding, and the value reads back as text.
    EXPECT_EQ(registry.ReadString("Lines"), "A\nB");
    // A dword is not a string, so ReadString raises instead of converting it.
    EXPECT_THROW(registry.ReadString("Count"), ERegistryError);
    // The deleting section wins over the earlier section for the same key.
    EXPECT_FALSE(registry.KeyExists("\\Software\\Gone"));

    // A write keeps the value it does not interpret, and a text with a line break survives.
    registry.WriteString("Multi", "first\r\nsecond");
    const std::string text = ReadFile(FFile);
    // Rewriting the file keeps the dword line it does not interpret exactly as read, now with an
    // LF ending.
    EXPECT_NE(text.find("\"Count\"=dword:00000010\n"), std::string::npos) << text;
    EXPECT_EQ(registry.ReadString("Multi"), "first\r\nsecond");
    EXPECT_EQ(registry.ReadString("Lines"), "A\nB");
}

TEST_F(RegistryTest, DamagedFileRaisesWithTheLineAndIsNotOverwritten)
{
    // The fifth line, rubbish, is neither a section, a value nor a comment.
    const std::string damaged =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\nrubbish\n";
    WriteFile(FFile, damaged);
    TRegistry registry(TRegistryRoot::rrLocalMachine);
    try
    {
        registry.OpenKey("\\A", true);
        FAIL() << "no error";
    }
    catch (const ERegistryError& e)
    {
        // The message must carry the line number, in the form строка 5, and the file's path.
        EXPECT_NE(std::string(e.what()).find("строка 5"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(FFile.string()), std::string::npos) << e.what();
    }
    // The damaged file is left byte for byte as it was; the only other file allowed in the folder
    // is a lock file.
    EXPECT_EQ(ReadFile(FFile), damaged);
    for (const auto& entry : std::filesystem::directory_iterator(FFolder))
        EXPECT_TRUE(entry.path() == FFile || entry.path().extension() == ".lock") << entry.path();
}

TEST_F(RegistryTest, FileNameComesFromTheEnvironment)
{
    // ORBIS_REGISTRY comes first. Without it the file is orbis/registry.reg under XDG_CONFIG_HOME,
    // and an empty XDG_CONFIG_HOME falls back to .config under HOME.
    EXPECT_EQ(TRegistry::FileName(), FFile.string());
    ::unsetenv("ORBIS_REGISTRY");
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(TRegistry::FileName(), "/xdg/config/orbis/registry.reg");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(TRegistry::FileName(), std::string(std::getenv("HOME")) + "/.config/orbis/registry.reg");
    // The caller's XDG_CONFIG_HOME is restored, or removed if it was not set, so later tests see
    // the environment as before.
    if (oldXdg)
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RegistryTest, CreatesTheFolderOfANewRegistryFile)
{
    const std::filesystem::path nested = FFolder / "a" / "b" / "registry.reg";
    ::setenv("ORBIS_REGISTRY", nested.c_str(), 1);
    // Two missing folders lie between the temporary folder and the file; creating the first key
    // must create them.
    TRegistry registry(TRegistryRoot::rrCurrentUser);
    EXPECT_FALSE(registry.KeyExists("\\X"));
    ASSERT_TRUE(registry.OpenKey("\\X", true));
    EXPECT_TRUE(std::filesystem::exists(nested));
}

TEST_F(RegistryTest, ConcurrentWritersLoseNoKeys)
{
    // 4 processes writing 15 keys each, so 60 distinct keys must be in the file afterwards.
    constexpr int Writers = 4;
    constexpr int KeysEach = 15;
    std::vector<pid_t> children;
    for (int writer = 0; writer < Writers; ++writer)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child writes its keys on the shared file and leaves with _exit, which skips atexit
        // handlers and stdio flushing, so the state the test framework copied through fork is not
        // torn down a second time.
        if (child == 0)
        {
            TRegistry registry(TRegistryRoot::rrLocalMachine);
            for (int key = 0; key < KeysEach; ++key)
            {
                registry.OpenKey("\\Keys\\W" + std::to_string(writer) + "K" + std::to_string(key), true);
                registry.WriteString("", "v");
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children)
    {
        int status = 0;
        ::waitpid(child, &status, 0);
        // Each child must have ended normally with status 0; a crash or a raised error shows up
        // here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRegistry registry(TRegistryRoot::rrLocalMachine);
    ASSERT_TRUE(registry.OpenKey("\\Keys", false));
    EXPECT_EQ(registry.GetKeyNames().size(), static_cast<std::size_t>(Writers * KeysEach));
}
