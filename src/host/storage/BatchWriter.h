#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orbis
{

struct TObjectData;

/// Writes the rows of a change batch's finished objects on a thread of its own while the caller
/// goes on building the next ones, so that an import's SQLite work and its reading and host calls
/// run on two cores. The batch still becomes durable only when its owner commits.
///
/// Objects are handed over with Add and written in chunks by aWrite on the writer's thread. The
/// owner calls Drain before it touches anything aWrite uses (the connection, the table records,
/// an object handed over): Drain returns when everything handed over is written or has failed,
/// and until the next Add the writer touches nothing. The first failure is kept for TakeError
/// and the chunks after it are dropped unwritten.
class TBatchWriter
{
public:
    using TWrite = std::function<void(const std::vector<const TObjectData*>&)>;

    TBatchWriter(TWrite aWrite, std::size_t aChunkObjects);
    ~TBatchWriter();
    TBatchWriter(const TBatchWriter&) = delete;
    TBatchWriter& operator=(const TBatchWriter&) = delete;

    void Add(const TObjectData* anObject);
    /// Has the writer's thread destroy something big (a committed batch's shapes and values), so
    /// that its owner does not wait for the freeing. Drain does not wait for it.
    void Dispose(std::shared_ptr<void> aGarbage);
    void Drain();
    /// The failure of a chunk since the last call, if any.
    std::exception_ptr TakeError();

private:
    void Run();

    TWrite FWrite;
    std::size_t FChunkObjects;
    std::mutex FMutex;
    std::condition_variable FWake;    ///< a chunk is full, a drain is asked for, or the end
    std::condition_variable FWritten; ///< the writer went idle
    std::vector<const TObjectData*> FQueue;
    std::vector<std::shared_ptr<void>> FGarbage;
    bool FDrainAsked = false;
    bool FBusy = false;
    bool FStop = false;
    std::exception_ptr FError;
    std::thread FThread; ///< last: it starts once everything above is built
};

} // namespace orbis
