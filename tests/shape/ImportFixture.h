#pragma once

#include "RecordingHost.h"
#include "TempDir.h"
#include "shape/ShapeFile.h"
#include "shape/ShapefileWriter.h"
#include "transform/CoordSpace.h"

#include <memory>
#include <string>
#include <vector>

namespace orbis
{

/// A recording host with one layer and one style, and an import run into it that collects the
/// log lines.
struct TImportRun
{
    TRecordingHost Host;
    std::string Layer;
    std::string Style;
    std::vector<std::string> Log;

    TImportRun()
    {
        Layer = Host.AddLayer("Слой");
        Style = Host.AddStyle("Стиль", Layer);
    }

    void Run(TShapeFile& aFile, const TNotifyEvent& aNotify = {})
    {
        TCoordSpace identity;
        InitCoordSpace(identity);
        Run(aFile, identity, aNotify);
    }

    void Run(TShapeFile& aFile, const TCoordSpace& aSpace, const TNotifyEvent& aNotify = {})
    {
        aFile.Init(Host.Db());
        aFile.SetWriteMessage([this](const std::string& aText) { Log.push_back(aText); });
        aFile.Import(aNotify, Style, aSpace);
    }

    /// Opens and imports a shapefile in one go.
    std::unique_ptr<TShapeFile> Import(const std::string& aFileName,
                                       TEncoding anEncoding = TEncoding::enWindows1251)
    {
        auto file = std::make_unique<TShapeFile>(aFileName, anEncoding);
        Run(*file);
        return file;
    }

    /// The vertices of every part of every live object, as "x y" pairs per part.
    std::vector<std::vector<std::vector<TShpVertex>>> Geometry() const
    {
        std::vector<std::vector<std::vector<TShpVertex>>> result;
        for (const TRecordingHost::TObject* object : Host.Objects())
        {
            std::vector<std::vector<TShpVertex>> parts;
            for (const TRecordingHost::TShape& shape : object->Shapes)
                for (const TRecordingHost::TPart& part : shape.Parts)
                {
                    std::vector<TShpVertex> vertices;
                    for (const TRecordingHost::TVertex& vertex : part.Vertices)
                        vertices.push_back({vertex.X, vertex.Y});
                    parts.push_back(vertices);
                }
            result.push_back(parts);
        }
        return result;
    }
};

/// The fields of a one-field table, NUM (N 9: a 32-bit integer); tests fill it with the rows'
/// numbers so that each object shows which row it got.
inline std::vector<TDbfWriterField> NumberField()
{
    return {{"NUM", 'N', 9, 0}};
}

inline bool operator==(const TShpVertex& aLeft, const TShpVertex& aRight)
{
    return aLeft.X == aRight.X && aLeft.Y == aRight.Y;
}

} // namespace orbis
