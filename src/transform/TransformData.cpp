/*
 * Owns an ordered list of transformation items and reports changes to one observer through an
 * update counter. Nested BeginUpdate and EndUpdate blocks defer notifications to the outermost
 * end. Every bulk operation runs inside InUpdateBlock, so the several Changed calls of a Clear and
 * the Adds after it give one notification. Loading builds items through CreateTransformItemByType
 * and SetAsString; saving writes TransformItemTypeToString and GetAsString.
 */
#include "transform/TransformData.h"

#include "base/Error.h"
#include "base/InternalError.h"
#include "base/NumberFormat.h"
#include "platform/CodePages.h"
#include "transform/Messages.h"
#include "transform/TransformItems.h"

#include <cassert>
#include <istream>
#include <ostream>
#include <sstream>

namespace orbis
{

namespace
{

int ReadByte(std::istream& aStream)
{
    const int byte = aStream.get();
    // End of stream anywhere inside the form raises, so a chain cut off before ">" never loads
    // silently.
    if (byte == std::char_traits<char>::eof())
        throw EReadError(messages::StreamReadError);
    return byte;
}

} // namespace

std::string TransformItemTypeToString(const TTransformItem& anItem)
{
    // The casts are tried in order and the first match gives the code.
    if (dynamic_cast<const TTransformTranslationItem*>(&anItem))
        return "T";
    if (dynamic_cast<const TTransformScalingItem*>(&anItem))
        return "S";
    if (dynamic_cast<const TTransformRotationItem*>(&anItem))
        return "R";
    if (dynamic_cast<const TTransformShearItem*>(&anItem))
        return "Shear";
    throw EInternal(messages::ConversionFailed, "TransformItemTypeToString");
}

std::unique_ptr<TTransformItem> CreateTransformItemByType(std::string_view aCode)
{
    if (aCode == "T")
        return std::make_unique<TTransformTranslationItem>();
    if (aCode == "S")
        return std::make_unique<TTransformScalingItem>();
    if (aCode == "R")
        return std::make_unique<TTransformRotationItem>();
    if (aCode == "Shear")
        return std::make_unique<TTransformShearItem>();
    throw EInternal(messages::ConversionFailed, "CreateTransformItemByType");
}

TTransformData::TTransformData(TChangedEvent anOnChanged) : FOnChanged(std::move(anOnChanged)) {}

// Destruction destroys the items without notifying: the observer is usually the chain's own
// owner, itself being torn down.
TTransformData::~TTransformData() = default;

void TTransformData::BeginUpdate()
{
    // Only the outermost block starts with a clean slate: resetting on a nested call would drop
    // a change made earlier in the outer block, and its notification with it.
    if (FUpdateCount == 0)
        FChanged = false;
    ++FUpdateCount;
}

void TTransformData::EndUpdate()
{
    assert(FUpdateCount > 0 && "TTransformData::EndUpdate without BeginUpdate");
    // In release builds this guard keeps an unmatched EndUpdate from driving the counter negative.
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    // The deferred notification is sent only when a change was recorded during the block.
    if (FUpdateCount == 0 && FChanged)
        Changed();
}

void TTransformData::Changed()
{
    // Without an observer nothing is recorded, so FChanged stays false.
    if (!FOnChanged)
        return;
    FChanged = true;
    if (FUpdateCount == 0)
        FOnChanged(*this);
}

void TTransformData::CheckIndex(int anIndex, const char* anOperation) const
{
    if (anIndex < 0 || anIndex >= Count())
        throw EInternal("List index out of bounds (" + std::to_string(anIndex) + ")", anOperation);
}

TTransformItem& TTransformData::GetItem(int anIndex) const
{
    CheckIndex(anIndex, "TTransformData.GetItem");
    return *FItems[static_cast<std::size_t>(anIndex)];
}

TTransformItem& TTransformData::Add(std::unique_ptr<TTransformItem> anItem)
{
    // The chain records itself as the item's owner before taking it.
    assert(anItem && !anItem->FOwner && "an item belongs to at most one chain");
    anItem->FOwner = this;
    FItems.push_back(std::move(anItem));
    Changed();
    return *FItems.back();
}

void TTransformData::Delete(int anIndex)
{
    CheckIndex(anIndex, "TTransformData.Delete");
    const auto position = FItems.begin() + anIndex;
    // The item is taken out of the list and its owner link cleared before it is destroyed, so it
    // is no longer part of the chain when its destructor runs.
    std::unique_ptr<TTransformItem> item = std::move(*position);
    FItems.erase(position);
    item->FOwner = nullptr;
    item.reset();
    Changed();
}

void TTransformData::Exchange(int anIndex1, int anIndex2)
{
    CheckIndex(anIndex1, "TTransformData.Exchange");
    CheckIndex(anIndex2, "TTransformData.Exchange");
    if (anIndex1 == anIndex2)
        return;
    std::swap(FItems[static_cast<std::size_t>(anIndex1)], FItems[static_cast<std::size_t>(anIndex2)]);
    Changed();
}

void TTransformData::Clear()
{
    // Each Delete reports a change, but the block turns them into a single notification; an empty
    // chain records nothing and does not notify.
    InUpdateBlock(
        [this]
        {
            // Deleting from the end avoids shifting the remaining items.
            while (!FItems.empty())
                Delete(Count() - 1);
        });
}

void TTransformData::Assign(const TTransformData& aData)
{
    if (&aData == this)
        return; // clearing first would destroy the source
    InUpdateBlock(
        [&]
        {
            // The nested Clear's EndUpdate only decrements the counter; the outer block sends the
            // one notification.
            Clear();
            for (const auto& item : aData.FItems)
                Add(item->CreateCopy());
        });
}

void TTransformData::AddToCoordSpace(TCoordSpace& aTransform) const
{
    for (const auto& item : FItems)
        item->AddTo(aTransform);
}

TCoordSpace TTransformData::GetCoordSpace() const
{
    TCoordSpace space;
    InitCoordSpace(space);
    AddToCoordSpace(space);
    return space;
}

void TTransformData::SaveToStream(std::ostream& aStream) const
{
    // The whole text is built in UTF-8 and converted in one step, then written as bytes.
    std::string text = "<";
    for (const auto& item : FItems)
        text += TransformItemTypeToString(*item) + "(" + item->GetAsString() + ")";
    text += ">";
    const std::string bytes = Utf8ToAnsi(text);
    aStream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!aStream)
        throw EError(messages::StreamWriteError);
}

void TTransformData::LoadFromStream(std::istream& aStream)
{
    InUpdateBlock(
        [&]
        {
            // A fault later in the stream leaves the items added before it, and the update block
            // still closes.
            Clear();
            if (ReadByte(aStream) != '<')
                throw EError(messages::StreamExpectsLess);
            for (int byte = ReadByte(aStream); byte != '>'; byte = ReadByte(aStream))
            {
                // The first byte after "<" or ")" starts the next code; a ">" in that position
                // ends the chain, so "<>" loads an empty chain.
                std::string code(1, static_cast<char>(byte));
                while ((byte = ReadByte(aStream)) != '(')
                    code += static_cast<char>(byte);
                std::unique_ptr<TTransformItem> item = CreateTransformItemByType(AnsiToUtf8(code));
                std::string value;
                while ((byte = ReadByte(aStream)) != ')')
                    value += static_cast<char>(byte);
                // The value is set before Add: if it raises, the new item is destroyed and never
                // joins the chain.
                item->SetAsString(AnsiToUtf8(value));
                Add(std::move(item));
            }
        });
}

std::string TTransformData::SaveToStreamText() const
{
    std::ostringstream stream;
    SaveToStream(stream);
    return stream.str();
}

void TTransformData::LoadFromStreamText(std::string_view aBytes)
{
    std::istringstream stream{std::string(aBytes)};
    LoadFromStream(stream);
}

void TTransformData::SaveToStrings(std::vector<std::string>& aList) const
{
    aList.clear();
    for (const auto& item : FItems)
        aList.push_back(TransformItemTypeToString(*item) + "(" + item->GetAsString() + ")");
}

void TTransformData::LoadFromStrings(const std::vector<std::string>& aList)
{
    InUpdateBlock(
        [&]
        {
            Clear();
            for (const std::string& line : aList)
            {
                // The code is the text before the first "(", untrimmed, so " T(1 2)" raises
                // EInternal.
                const std::size_t open = line.find('(');
                if (open == std::string::npos)
                    continue;
                // The first ")" anywhere in the line ends the value text.
                const std::size_t close = line.find(')');
                if (close == std::string::npos)
                    continue;
                std::unique_ptr<TTransformItem> item = CreateTransformItemByType(line.substr(0, open));
                item->SetAsString(close > open ? line.substr(open + 1, close - open - 1) : std::string());
                Add(std::move(item));
            }
        });
}

} // namespace orbis
