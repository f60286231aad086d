// Every damaged-file case of tests/data/damaged, imported the way the wizard does it.
#include "ImportFixture.h"
#include "TempDir.h"

#include "shape/ShapeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace orbis
{
namespace
{

const std::string DamagedDir = std::string(TEST_DATA_DIR) + "/../damaged";

/// Copies a case's trio to a fresh folder, since opening a table may correct its header in place.
std::string CopyCase(const TTempDir& aDir, const std::string& aCase)
{
    for (const char* extension : {".shp", ".shx", ".dbf"})
    {
        const std::filesystem::path source = DamagedDir + "/" + aCase + extension;
        std::filesystem::copy_file(source, aDir.Path() / (aCase + extension));
    }
    return aDir.File(aCase + ".shp");
}

TEST(DamagedFilesTest, Probe)
{
    for (const auto& entry : std::filesystem::directory_iterator(DamagedDir))
    {
        if (entry.path().extension() != ".shp")
            continue;
        const std::string name = entry.path().stem().string();
        TTempDir dir;
        const std::string file = CopyCase(dir, name);
        std::cout << "== " << name << "\n";
        try
        {
            TImportRun run;
            auto shape = run.Import(file);
            for (const std::string& line : run.Log)
                std::cout << "  log: " << line << "\n";
            std::cout << "  objects: " << run.Host.Objects().size() << " processed " << shape->ProcessedCount()
                      << " imported " << shape->ImportedCount() << " count " << shape->FeatureCount() << "\n";
            for (const auto* object : run.Host.Objects())
            {
                std::cout << "   obj";
                for (const auto& value : object->Values)
                    std::cout << " " << value.Field << "=" << TRecordingHost::VariantText(value.Value);
                std::cout << "\n";
            }
        }
        catch (const std::exception& e)
        {
            std::cout << "  error (" << typeid(e).name() << "): " << e.what() << "\n";
        }
    }
}

} // namespace
} // namespace orbis
