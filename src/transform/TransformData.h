#pragma once

#include "transform/TransformItem.h"

// The XML form works on a pugixml tree; only its users need the library's header.
namespace pugi
{
class xml_node;
}

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbis
{

/// The ordered chain of transformation items, first item acting first on a point. Owns its
/// items. Reports every change to one observer, held back inside update blocks and delivered once
/// at the end of the outermost one. Loads raise on bad input (see each form) and keep the items
/// read before the fault; a load always closes its update block before its error leaves.
class TTransformData
{
public:
    using TChangedEvent = std::function<void(TTransformData& aSender)>;

    explicit TTransformData(TChangedEvent anOnChanged = {});
    TTransformData(const TTransformData&) = delete;
    TTransformData& operator=(const TTransformData&) = delete;
    ~TTransformData();

    void BeginUpdate();
    /// Ends an update block; the outermost one notifies once when something changed. Without an
    /// open block it is a programming error (asserted; ignored in release builds).
    void EndUpdate();
    /// Reports a change: notifies now, or at the end of the outermost update block.
    void Changed();

    int Count() const { return static_cast<int>(FItems.size()); }
    /// The item at anIndex (from 0); EInternal for an index out of range.
    TTransformItem& GetItem(int anIndex) const;
    TTransformItem& operator[](int anIndex) const { return GetItem(anIndex); }

    /// Appends an item and takes ownership; returns it.
    TTransformItem& Add(std::unique_ptr<TTransformItem> anItem);
    template <class TItem> TItem& Add(std::unique_ptr<TItem> anItem)
    {
        TItem& item = *anItem;
        Add(std::unique_ptr<TTransformItem>(std::move(anItem)));
        return item;
    }
    /// Removes and destroys one item.
    void Delete(int anIndex);
    /// Swaps two items; equal indexes change nothing and report nothing.
    void Exchange(int anIndex1, int anIndex2);
    /// Destroys every item; notifies once when there were any.
    void Clear();
    /// Makes this chain a deep copy of aData, with one notification.
    void Assign(const TTransformData& aData);

    /// Composes every item, in order, after what is already in aTransform.
    void AddToCoordSpace(TCoordSpace& aTransform) const;
    /// The identity space with every item composed onto it.
    TCoordSpace GetCoordSpace() const;
    TTransformMatrix ToMatrix() const { return GetCoordSpace().Matrix; }

    /// The stream form at the stream's position: "<", per item its code, "(", its value text and
    /// ")", then ">", one byte per character in the ANSI code page: <T(10 20)R(0.5)>.
    void SaveToStream(std::ostream& aStream) const;
    /// Replaces the chain from the stream form, leaving the stream just after ">". Raises
    /// "Ошибка при считывании трансформации. Ожидается \"<\"" when the first byte is not "<",
    /// EReadError "Stream read error" when the stream ends early, EInternal for an unknown code
    /// and EConvertError for a bad value text.
    void LoadFromStream(std::istream& aStream);
    /// The stream form as a byte string, and its reverse; text after the closing ">" is ignored.
    std::string SaveToStreamText() const;
    void LoadFromStreamText(std::string_view aBytes);

    /// One line per item: "T(10 20)". The list is cleared first.
    void SaveToStrings(std::vector<std::string>& aList) const;
    /// Reads lines of the strings form; lines without "(" or without ")" are skipped. An unknown
    /// code raises EInternal, a bad value text EConvertError.
    void LoadFromStrings(const std::vector<std::string>& aList);

    /// Replaces the child elements "Transform" of aNode with one per item (attributes "Type" and
    /// "X"/"Y" or "Angle"). A shear has no XML form: it raises with the message
    /// "TTransformData.SaveToXML не известный тип элемента \"TTransformShearItem\"", keeping the
    /// elements appended before it.
    void SaveToXML(pugi::xml_node aNode) const;
    /// Reads the child elements "Transform" of aNode; a missing number reads as 0, a number that
    /// cannot be read raises EConvertError, an unknown "Type" raises
    /// "TTransformData.LoadFomXML не известный тип элемента \"<type>\"".
    void LoadFromXML(pugi::xml_node aNode);

private:
    // Runs aBody inside an update block that is closed also when aBody raises.
    template <class TBody> void InUpdateBlock(TBody&& aBody)
    {
        BeginUpdate();
        try
        {
            aBody();
        }
        catch (...)
        {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }
    void CheckIndex(int anIndex, const char* anOperation) const;

    std::vector<std::unique_ptr<TTransformItem>> FItems;
    TChangedEvent FOnChanged;
    int FUpdateCount = 0;
    bool FChanged = false;
};

/// The code of an item's class: "T", "S", "R" or "Shear"; EInternal for any other class.
std::string TransformItemTypeToString(const TTransformItem& anItem);
/// A new item of the class with that code (case-sensitive), as its constructor makes it (a
/// scaling starts at 1, 1); EInternal "Внутренняя ошибка: Ошибка конвертации
/// (CreateTransformItemByType)" for any other text.
std::unique_ptr<TTransformItem> CreateTransformItemByType(std::string_view aCode);

} // namespace orbis
