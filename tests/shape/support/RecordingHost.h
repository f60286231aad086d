#pragma once

#include "hostapi/OrbisApi.h"
#include "platform/ComPtr.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orbis
{

/// An in-memory host for tests: implements the host object model (IOrbis*), answers every call
/// from a small model of layers, styles, attribute tables, map objects and areas, and records the
/// calls in order as text ("MapObjects.AddObject(L00000000001)"), so that tests can assert the
/// exact call sequence, the values passed and the commit cadence. Any call can be made to fail
/// with a message (through the platform's error object), as a real host refuses. Refuses what a
/// real host would refuse too: an unknown style, layer, object or attribute field.
class TRecordingHost
{
public:
    struct TVertex
    {
        double X = 0.0;
        double Y = 0.0;
        double Convexity = 0.0;
    };
    struct TPart
    {
        std::vector<TVertex> Vertices;
        bool Closed = false;
    };
    struct TShape
    {
        std::string StyleId;
        std::vector<TPart> Parts;
    };
    struct TValue
    {
        std::string Table;
        std::string Field;
        TVariant Value;
    };
    struct TObject
    {
        std::string Id;
        std::string LayerId;
        std::vector<TShape> Shapes;
        std::vector<TValue> Values; ///< in the order written
        bool Deleted = false;
        int CommitCount = 0; ///< commits made before it was created
    };
    struct TField
    {
        std::string Name;
        std::int32_t Type = 0;
        std::int32_t Size = 0;
    };
    struct TDbTable
    {
        std::string Name;
        std::vector<TField> Fields;
        bool Exists = false; ///< physically present (seeded or applied)
        int ApplyCount = 0;
    };
    struct TSemTable
    {
        std::string LayerId;
        std::string Name;
        std::string TableName;
        std::int32_t LinkType = -1;
        std::vector<std::string> FieldInfos;
        int UpdateCount = 0;
    };
    struct TArea
    {
        double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
        int UpdateCount = 0;
    };

    TRecordingHost();
    ~TRecordingHost();
    TRecordingHost(const TRecordingHost&) = delete;
    TRecordingHost& operator=(const TRecordingHost&) = delete;

    // Setting the scene.
    std::string AddLayer(const std::string& aName);
    std::string AddStyle(const std::string& aName, const std::string& aLayerId);
    /// A database table that exists already (DbTables.Exists answers true for it).
    void AddDbTable(const std::string& aName, const std::vector<TField>& aFields = {});
    /// An attribute table of a layer that exists already; its database table is created too.
    void AddSemTable(const std::string& aLayerId, const std::string& aName, const std::string& aTableName,
                     const std::vector<TField>& aFields = {});
    /// MakeUniqueName's answer; by default the name itself, or name1, name2 ... while taken.
    void SetMakeUniqueName(std::function<std::string(const std::string&)> aRule);
    /// Adds an area to IOrbisDb.Areas; returns its index.
    int AddArea(const TArea& anArea);
    /// The area of the active map of the active project view (-1: no view).
    void SetActiveMapArea(int anAreaIndex);
    void SetDbOpen(bool anOpen);

    /// The nth call (1-based) whose text starts with aCallPrefix fails with aMessage; with
    /// anOccurrence 0 every such call fails. The failing call is still recorded.
    void FailOn(const std::string& aCallPrefix, const std::string& aMessage, int anOccurrence = 1);
    /// Turns off the call log and geometry storage, for runs over many records.
    void SetLightweight(bool aLightweight);

    TComPtr<IOrbisApplication> Application();
    TComPtr<IOrbisDb> Db();

    // Inspection.
    const std::vector<std::string>& Calls() const;
    /// The calls whose text starts with one of the prefixes, in order.
    std::vector<std::string> CallsStartingWith(std::initializer_list<const char*> aPrefixes) const;
    void ClearCalls();
    /// Objects in creation order, deleted ones included (see TObject::Deleted).
    const std::vector<TObject>& AllObjects() const;
    /// Objects that were not deleted, in creation order.
    std::vector<const TObject*> Objects() const;
    int CommitCount() const;
    int AddedObjectCount() const;
    int MapObjectsFetchCount() const;
    const std::vector<TSemTable>& SemTables() const;
    const TDbTable* FindDbTable(const std::string& aName) const;
    const std::vector<TArea>& Areas() const;
    int InvalidateCount() const;
    /// The value an object holds for table/field (the last one written), or null when none.
    static const TVariant* FindValue(const TObject& anObject, const std::string& aTable,
                                     const std::string& aField);
    /// A value's text as the call log writes it: null, i4:5, i8:5, r8:1.5, cy:12345 (scaled),
    /// date:36000, bool:true, 'text'.
    static std::string VariantText(const VARIANT& aValue);

    struct TState;

private:
    std::shared_ptr<TState> FState;
};

} // namespace orbis
