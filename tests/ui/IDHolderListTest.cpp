/*
 * Tests of TIDHolderList, which owns TIDHolder objects and finds them by ID. IDs are cut to 15
 * characters both when stored and when looked up, then compared exactly, case included. Items
 * leave the list either handed back to the caller or destroyed.
 */
#include "ui/IDHolderList.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orbis
{
namespace
{

TEST(IDHolderListTest, IndexOfIDComparesExactlyAfterCuttingTo15Characters)
{
    TIDHolderList list;
    list.Add(std::make_unique<TIDHolder>("abc", TIDHolderKind::idMap));
    list.Add(std::make_unique<TIDHolder>("ABC", TIDHolderKind::idLayer));
    list.Add(std::make_unique<TIDHolder>("0123456789ABCDEFGH", TIDHolderKind::idStyle));
    EXPECT_EQ(list.Items(2).ID.Bytes(), "0123456789ABCDE");
    struct TCase
    {
        const char* ID;
        int Index;
    };
    // "ab" and "abc " miss because the comparison is exact, while the 18-character key is cut to
    // the same 15 characters as the stored one and so matches.
    const TCase cases[] = {{"abc", 0}, {"ABC", 1}, {"ab", -1}, {"abc ", -1}, {"0123456789ABCDEXYZ", 2},
                           {"", -1}};
    for (const TCase& c : cases)
        EXPECT_EQ(list.IndexOfID(TZ7ID(c.ID)), c.Index) << c.ID;
}

TEST(IDHolderListTest, ExtractHandsOverAndDeleteFrees)
{
    TIDHolderList list;
    list.Add(std::make_unique<TIDHolder>("a", TIDHolderKind::idMap));
    list.Add(std::make_unique<TIDHolder>("b", TIDHolderKind::idMap));
    std::unique_ptr<TIDHolder> taken = list.Extract(0);
    EXPECT_EQ(taken->ID.Bytes(), "a");
    EXPECT_EQ(list.Count(), 1);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
    // Out-of-range indexes, negative ones included, throw std::out_of_range.
    EXPECT_THROW(list.Items(0), std::out_of_range);
    EXPECT_THROW(list.Delete(-1), std::out_of_range);
}

} // namespace
} // namespace orbis
