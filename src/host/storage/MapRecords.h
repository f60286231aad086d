#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// In-memory records of the map database: the project tree and table descriptions (loaded when
// the database opens and kept in step with it) and the map objects of the open change batch.

namespace orbis
{

struct TProjectRecord
{
    std::int64_t Number = 0;
    std::string Name;
    std::int64_t Area = 0; ///< the project's territory
};

struct TMapRecord
{
    std::int64_t Number = 0;
    std::string Name;
    std::int64_t Area = 0;
};

struct TLayerRecord
{
    std::int64_t Number = 0;
    std::int64_t Map = 0;
    std::string Name;
};

struct TStyleRecord
{
    std::int64_t Number = 0;
    std::int64_t Layer = 0;
    std::string Name;
};

/// A territory; an unset bound (an empty territory) is NaN.
struct TAreaRecord
{
    std::int64_t Number = 0;
    std::string Name;
    double X1, Y1, X2, Y2;
};

struct TDbFieldRecord
{
    std::string Name;
    std::int32_t Type = 0;
    std::int32_t Size = 0;
    std::u16string Name16; ///< Name as the automation calls pass it, for lookups without conversion
};

/// A database table of the host: one SQLite table with a typed column per field and the column
/// DbLinkColumn holding the object's number. Pending fields wait for ApplyChanges.
struct TDbTableRecord
{
    std::string Name;
    bool Exists = false;
    std::vector<TDbFieldRecord> Fields;
    std::vector<TDbFieldRecord> Pending;
    std::string InsertHead; ///< "INSERT ... VALUES" for the current fields, without the values
    bool Foreign = false;   ///< the name belongs to a table that is not a host table (internal or the user's)
};

/// The column of every host database table that links a row to its map object.
constexpr const char* DbLinkColumn = "orbis_object";

struct TSemFieldRecord
{
    std::string Name;
    std::string Caption;
};

/// An attribute (semantic) table of a layer, stored over the database table TableName.
struct TSemTableRecord
{
    std::int64_t Id = 0;
    std::int64_t Layer = 0;
    std::string Name;
    std::string TableName;
    std::int32_t LinkType = 0;
    std::vector<TSemFieldRecord> FieldInfos;
    TDbTableRecord* Storage = nullptr; ///< the database table TableName
    std::u16string Name16;             ///< Name as the automation calls pass it
};

/// One attribute value as stored: SQL NULL, integer, real, text (UTF-8) or bytes.
struct TCellValue
{
    enum TKind : std::uint8_t
    {
        cvNull,
        cvInteger,
        cvReal,
        cvText,
        cvBlob,
    };
    TKind Kind = cvNull;
    std::int64_t Integer = 0;
    double Real = 0;
    std::string Text;
};

/// One contour part. Kept small: a record may hold millions of parts, each one of these.
struct TPartData
{
    std::vector<double> Coords; ///< x0, y0, x1, y1, ...
    /// One value per vertex; null while every vertex has convexity 0, which is the rule.
    std::unique_ptr<std::vector<double>> Convexity;
    bool Closed = false;
};

struct TShapeData
{
    std::int64_t Style = 0;
    std::vector<std::unique_ptr<TPartData>> Parts;
};

struct TRowValues
{
    TDbTableRecord* Table = nullptr;
    std::vector<TCellValue> Cells; ///< by field index; missing cells are NULL
};

class TMapDatabase;

/// A map object made or changed in this session. It stays in memory while the change batch or
/// a host object refers to it; UpdateChanges writes the whole object.
struct TObjectData : std::enable_shared_from_this<TObjectData>
{
    TObjectData(TMapDatabase* anOwner, std::int64_t aNumber, std::int64_t aLayer);
    ~TObjectData();
    TObjectData(const TObjectData&) = delete;
    TObjectData& operator=(const TObjectData&) = delete;

    TMapDatabase* Owner;
    std::int64_t Number;
    std::int64_t Layer;
    std::vector<std::unique_ptr<TShapeData>> Shapes;
    std::vector<TRowValues> Rows;
    bool Stored = false;  ///< committed at least once
    bool InBatch = false; ///< waits in the open change batch
    bool Deleted = false;
    bool Sealed = false;  ///< handed to the batch writer; changing it again waits for the writer
    bool Written = false; ///< its rows are in the open batch's transaction, not yet committed
};

} // namespace orbis
