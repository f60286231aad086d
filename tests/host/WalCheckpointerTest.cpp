#include "host/storage/SqliteDatabase.h"
#include "host/storage/WalCheckpointer.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orbis::test
{
namespace
{

constexpr int BackgroundFrames = 8;
constexpr int ForegroundFrames = 64;
constexpr int Commits = 400;

std::int64_t RowCount(const std::string& aFile)
{
    TSqliteDatabase reader(aFile, false);
    auto& count = reader.Prepare("SELECT count(*) FROM t");
    count.Step();
    const std::int64_t rows = count.Int64(0);
    count.Reset();
    return rows;
}

TEST(WalCheckpointerTest, CopiesInTheBackgroundAndKeepsTheLogBounded)
{
    TTempDir dir;
    const std::string file = dir.File("wal.sqlite");
    {
        TSqliteDatabase db(file, true);
        db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE t(v BLOB)");
        TWalCheckpointer checkpointer(db.Handle(), file, BackgroundFrames, ForegroundFrames);
        for (int i = 0; i < Commits; ++i)
            db.Exec("INSERT INTO t VALUES(randomblob(4000))"); // a page or more per commit
        checkpointer.WaitIdle();
        EXPECT_GT(checkpointer.Completed(), 0);
        // Without the writer's own checkpoint the log would hold every commit's pages (> 3 MB);
        // with it, the log starts over after ForegroundFrames and one commit more.
        const auto logSize = std::filesystem::file_size(file + "-wal");
        EXPECT_LE(logSize, 32 + (ForegroundFrames + 4u) * (4096 + 24)) << "log of " << logSize << " bytes";
        EXPECT_EQ(RowCount(file), Commits) << "rows seen by another connection while open";
    }
    EXPECT_FALSE(std::filesystem::exists(file + "-wal")) << "the last close copies the rest";
    EXPECT_EQ(RowCount(file), Commits);
}

TEST(WalCheckpointerTest, AFileThatCannotBeOpenedLeavesOnlyTheWritersCheckpoints)
{
    TTempDir dir;
    const std::string file = dir.File("wal.sqlite");
    TSqliteDatabase db(file, true);
    db.Exec("PRAGMA journal_mode=WAL; CREATE TABLE t(v BLOB)");
    TWalCheckpointer checkpointer(db.Handle(), dir.File("missing/wal.sqlite"), BackgroundFrames, ForegroundFrames);
    for (int i = 0; i < 100; ++i)
        db.Exec("INSERT INTO t VALUES(randomblob(4000))");
    checkpointer.WaitIdle();
    EXPECT_EQ(checkpointer.Completed(), 0);
    EXPECT_EQ(RowCount(file), 100);
}

} // namespace
} // namespace orbis::test
