/*
 * Keeps TIDHolder objects in a vector of unique pointers. Every index taken from outside passes
 * CheckedIndex first, so a bad index throws before the vector is touched.
 */
#include "ui/IDHolderList.h"

#include <stdexcept>
#include <string>

namespace orbis
{

TIDHolder& TIDHolderList::Add(std::unique_ptr<TIDHolder> aHolder)
{
    FItems.push_back(std::move(aHolder));
    return *FItems.back();
}

int TIDHolderList::IndexOfID(const TZ7ID& anID) const
{
    // Linear scan; with duplicate IDs the lowest index is returned.
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (SameID(FItems[i]->ID, anID))
            return static_cast<int>(i);
    return -1;
}

void TIDHolderList::Delete(int anIndex)
{
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(CheckedIndex(anIndex)));
}

std::unique_ptr<TIDHolder> TIDHolderList::Extract(int anIndex)
{
    auto it = FItems.begin() + static_cast<std::ptrdiff_t>(CheckedIndex(anIndex));
    // The pointer is moved out before erase, so erasing the slot frees nothing.
    std::unique_ptr<TIDHolder> result = std::move(*it);
    FItems.erase(it);
    return result;
}

void TIDHolderList::Clear()
{
    // Popping from the back frees holders in reverse order of addition.
    while (!FItems.empty())
        FItems.pop_back();
}

std::size_t TIDHolderList::CheckedIndex(int anIndex) const
{
    // Example: with 3 items, -1 and 3 both throw, and the message names the index.
    if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= FItems.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(anIndex) + ")");
    return static_cast<std::size_t>(anIndex);
}

} // namespace orbis
