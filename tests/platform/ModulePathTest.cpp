/*
 * Checks that ModuleFileNameOf names the loaded file holding an address, and that TDynamicLibrary
 * raises EFileOpenError naming a library it cannot load.
 */
#include "platform/ModulePath.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace orbis;

namespace
{

// A global whose address lies in the test executable itself, so the file found for it must be the
// same file as /proc/self/exe.
int gAnchor = 0;

} // namespace

TEST(ModulePathTest, NamesTheFileThatHoldsAnAddress)
{
    const std::string path = ModuleFileNameOf(&gAnchor);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe")) << path;
    // A null address names no file and yields an empty string.
    EXPECT_EQ(ModuleFileNameOf(nullptr), "");
}

TEST(ModulePathTest, MissingLibraryRaisesWithItsName)
{
    try
    {
        TDynamicLibrary library("/nonexistent/libnothing.so");
        FAIL() << "no error";
    }
    catch (const EFileOpenError& e)
    {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/libnothing.so"), std::string::npos) << e.what();
    }
}
