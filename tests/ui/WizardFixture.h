#pragma once

// Shapefiles for the wizard tests, written by the project's own writers into a temporary folder.

#include "dbf/DbfWriter.h"
#include "shape/ShapefileWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

#include "AddonFixture.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace orbis::test
{

/// A fresh folder removed with its content when the object goes away.
class TTempFolder
{
public:
    TTempFolder()
    {
        std::random_device random;
        do
            FPath = std::filesystem::temp_directory_path() / ("orbis-wizard-" + std::to_string(random()));
        while (!std::filesystem::create_directory(FPath));
    }
    ~TTempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string File(const std::string& aName) const { return (FPath / aName).string(); }

private:
    std::filesystem::path FPath;
};

/// What a test shapefile looks like.
struct TShapefileSpec
{
    int Points = 3;                    ///< point records at (i, 2i), i = 1..Points
    std::int32_t ShapeType = shtPoint; ///< shtPoint or shtPointZ
    std::optional<TDRect> Bounds{};    ///< header bounds; the writer's own when unset
    bool IndexWithoutEntries = false;
    std::optional<std::string> CodePageText{}; ///< a .cpg with this content
    bool NaNPointLast = false;                 ///< one more point, whose X is not a number
};

/// Writes name.shp/.shx/.dbf (one numeric field) and, when asked, the .cpg; returns the .shp path.
/// The .dbf takes the base name of the .shp (its extension replaced).
inline std::string WriteShapefile(const TTempFolder& aFolder, const std::string& aName,
                                  const TShapefileSpec& aSpec = {})
{
    const std::string shp = aFolder.File(aName);
    {
        TShapefileWriter writer(shp, aSpec.ShapeType);
        writer.Overrides().Bounds = aSpec.Bounds;
        writer.Overrides().IndexWithoutEntries = aSpec.IndexWithoutEntries;
        for (int i = 1; i <= aSpec.Points; ++i)
            if (aSpec.ShapeType == shtPointZ)
                writer.AddPointZ(i, 2.0 * i, 0);
            else
                writer.AddPoint(i, 2.0 * i);
        if (aSpec.NaNPointLast)
            writer.AddPoint(std::numeric_limits<double>::quiet_NaN(), 1);
        writer.Close();
    }
    const std::string dbf = std::filesystem::path(shp).replace_extension(".dbf").string();
    TDbfWriter table(dbf, {{"NUM", 'N', 10, 0}});
    for (int i = 1; i <= aSpec.Points + (aSpec.NaNPointLast ? 1 : 0); ++i)
        table.AddRow({std::to_string(i)});
    table.Close();
    if (aSpec.CodePageText)
        WriteCodePageFile(shp, *aSpec.CodePageText);
    return shp;
}

/// Picks aFileName in the next file dialog (or cancels it for an empty name).
inline TModalWatch ChooseInFileDialog(const QString& aFileName)
{
    return WhenModal(
        [aFileName](QWidget* aModal)
        {
            auto* dialog = qobject_cast<QFileDialog*>(aModal);
            if (!dialog)
            {
                aModal->close();
                return;
            }
            if (aFileName.isEmpty())
            {
                dialog->reject();
                return;
            }
            // Typed as a user would: selectFile waits for the folder to be read, which takes its time.
            auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (nameEdit)
                nameEdit->setText(aFileName);
            else
                dialog->selectFile(aFileName);
            QMetaObject::invokeMethod(dialog, "accept");
        });
}

} // namespace orbis::test
