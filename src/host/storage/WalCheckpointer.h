#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace orbis
{

/// Copies a WAL database's log back into the database file on a thread of its own, so that a
/// long import goes on writing while the copy and its disk syncs run on another core.
///
/// Installs itself as the WAL hook of aWriter (which replaces SQLite's own automatic checkpoint):
/// after each commit the log's frame count is looked at. Each time the log has grown by
/// BackgroundFrames, the thread is woken to run a passive checkpoint through a second connection
/// of its own; such a checkpoint never blocks the writer. Since a log can only start over once all of it is copied, which
/// rarely happens while the writer keeps committing, a log of ForegroundFrames is checkpointed by
/// the writer itself, as the automatic checkpoint would; that keeps the log's size bounded.
///
/// A failing background checkpoint costs nothing: the frames stay in the log, where readers find
/// them, and the next checkpoint copies them. Destroy it before the writer's connection closes;
/// the writer then copies what is left when it closes, as it always does.
class TWalCheckpointer
{
public:
    TWalCheckpointer(sqlite3* aWriter, const std::string& aFileName, int aBackgroundFrames,
                     int aForegroundFrames);
    ~TWalCheckpointer();
    TWalCheckpointer(const TWalCheckpointer&) = delete;
    TWalCheckpointer& operator=(const TWalCheckpointer&) = delete;

    /// Checkpoints the background thread has completed so far.
    std::int64_t Completed() const;
    /// Waits until no checkpoint is asked for or running.
    void WaitIdle();

private:
    static int OnCommit(void* aSelf, sqlite3* aDb, const char* aSchema, int aFrames);
    void Run();

    sqlite3* FWriter;
    sqlite3* FReader = nullptr;
    int FBackgroundFrames;
    int FForegroundFrames;
    int FRequestedAt = 0; ///< the log's frames when a copy was last asked for (writer's thread only)
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    bool FWanted = false;
    bool FRunning = false;
    bool FStop = false;
    std::int64_t FCompleted = 0;
    std::thread FThread;
};

} // namespace orbis
