#include "host/storage/WalCheckpointer.h"

#include <sqlite3.h>

namespace orbis
{

TWalCheckpointer::TWalCheckpointer(sqlite3* aWriter, const std::string& aFileName, int aBackgroundFrames,
                                   int aForegroundFrames)
    : FWriter(aWriter), FBackgroundFrames(aBackgroundFrames), FForegroundFrames(aForegroundFrames)
{
    // Opened here, on the writer's thread, but used only by the checkpoint thread from now on.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    // A connection learns that the file is in WAL mode only when it first reads it; until then a
    // checkpoint through it would do nothing.
    if (sqlite3_open_v2(aFileName.c_str(), &FReader, flags, nullptr) != SQLITE_OK ||
        sqlite3_exec(FReader, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        sqlite3_close(FReader);
        FReader = nullptr;
    }
    if (FReader)
        FThread = std::thread([this] { Run(); });
    sqlite3_wal_hook(FWriter, &TWalCheckpointer::OnCommit, this);
}

TWalCheckpointer::~TWalCheckpointer()
{
    sqlite3_wal_hook(FWriter, nullptr, nullptr);
    {
        const std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
    sqlite3_close(FReader);
}

int TWalCheckpointer::OnCommit(void* aSelf, sqlite3* aDb, const char* aSchema, int aFrames)
{
    auto* self = static_cast<TWalCheckpointer*>(aSelf);
    if (aFrames >= self->FForegroundFrames)
    {
        // A copy running on the thread would make this one busy and let the log grow on: wait for
        // it, and keep the thread from starting another meanwhile.
        std::unique_lock lock(self->FLock);
        self->FIdle.wait(lock, [self] { return !self->FRunning; });
        sqlite3_wal_checkpoint_v2(aDb, aSchema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    if (!self->FReader)
        return SQLITE_OK;
    // The log starts over only once all of it is copied, which a writer that keeps committing
    // seldom lets happen; so a copy is asked for each time the log has grown by BackgroundFrames,
    // not after every commit beyond that size, which would sync the disk twice per commit.
    if (aFrames < self->FRequestedAt)
        self->FRequestedAt = 0;
    if (aFrames - self->FRequestedAt >= self->FBackgroundFrames)
    {
        self->FRequestedAt = aFrames;
        {
            const std::lock_guard lock(self->FLock);
            self->FWanted = true;
        }
        self->FWake.notify_one();
    }
    return SQLITE_OK;
}

void TWalCheckpointer::Run()
{
    std::unique_lock lock(FLock);
    for (;;)
    {
        FWake.wait(lock, [this] { return FWanted || FStop; });
        if (FStop)
            break;
        FWanted = false;
        FRunning = true;
        lock.unlock();
        const int code = sqlite3_wal_checkpoint_v2(FReader, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        FRunning = false;
        if (code == SQLITE_OK)
            ++FCompleted;
        FIdle.notify_all();
    }
    FIdle.notify_all();
}

std::int64_t TWalCheckpointer::Completed() const
{
    const std::lock_guard lock(FLock);
    return FCompleted;
}

void TWalCheckpointer::WaitIdle()
{
    std::unique_lock lock(FLock);
    FIdle.wait(lock, [this] { return (!FWanted && !FRunning) || FStop || !FThread.joinable(); });
}

} // namespace orbis
