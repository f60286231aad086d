#pragma once

#include "ui/IDHolder.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace orbis
{

/// An owning list of TIDHolder. Destroying it frees the remaining holders, last first.
/// Items/Delete/Extract with an index outside 0..Count-1 raise std::out_of_range.
class TIDHolderList
{
public:
    TIDHolderList() = default;
    TIDHolderList(const TIDHolderList&) = delete;
    TIDHolderList& operator=(const TIDHolderList&) = delete;
    ~TIDHolderList() { Clear(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    TIDHolder& Items(int anIndex) const { return *FItems.at(CheckedIndex(anIndex)); }

    /// Appends and takes ownership; returns the holder.
    TIDHolder& Add(std::unique_ptr<TIDHolder> aHolder);
    /// Index of the first holder whose ID equals anID exactly (anID cut to 15 characters), or -1.
    int IndexOfID(const TZ7ID& anID) const;
    /// Removes and frees one holder.
    void Delete(int anIndex);
    /// Removes one holder and hands it to the caller.
    std::unique_ptr<TIDHolder> Extract(int anIndex);
    /// Frees every holder, last first.
    void Clear();

private:
    std::size_t CheckedIndex(int anIndex) const;

    std::vector<std::unique_ptr<TIDHolder>> FItems;
};

} // namespace orbis
