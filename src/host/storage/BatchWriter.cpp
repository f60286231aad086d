/*
 * Hands finished objects to a write callback that runs on a thread of its own. The owner adds
 * objects to a shared queue under one mutex, and the thread swaps the whole queue out once a chunk
 * is full, a drain is asked for, or the writer stops. The write itself runs without the lock held.
 * Drain waits on FWritten until both the queue and the chunk in flight are done, and garbage is
 * freed on the thread ahead of any writing.
 */
#include "host/storage/BatchWriter.h"

#include <utility>

namespace orbis
{

TBatchWriter::TBatchWriter(TWrite aWrite, std::size_t aChunkObjects)
    : FWrite(std::move(aWrite)), FChunkObjects(aChunkObjects), FThread([this] { Run(); })
{
}

TBatchWriter::~TBatchWriter()
{
    {
        // Whoever ends the writer drops the open batch: what is still queued is not written.
        std::lock_guard lock(FMutex);
        // Clearing the queue here lets Run see an empty queue with FStop set and return, instead
        // of writing what was left.
        FStop = true;
        FQueue.clear();
    }
    FWake.notify_one();
    FThread.join();
}

void TBatchWriter::Add(const TObjectData* anObject)
{
    bool full;
    {
        std::lock_guard lock(FMutex);
        FQueue.push_back(anObject);
        // Below a full chunk the thread is not woken; the objects wait until the chunk fills or a
        // Drain is asked for.
        full = FQueue.size() >= FChunkObjects;
    }
    if (full)
        FWake.notify_one();
}

void TBatchWriter::Dispose(std::shared_ptr<void> aGarbage)
{
    {
        std::lock_guard lock(FMutex);
        FGarbage.push_back(std::move(aGarbage));
    }
    FWake.notify_one();
}

void TBatchWriter::Drain()
{
    std::unique_lock lock(FMutex);
    // Returns at once when the writer is already idle, so that calling Drain twice costs nothing.
    if (FQueue.empty() && !FBusy)
        return;
    FDrainAsked = true;
    FWake.notify_one();
    FWritten.wait(lock, [this] { return FQueue.empty() && !FBusy; });
    FDrainAsked = false;
}

std::exception_ptr TBatchWriter::TakeError()
{
    std::lock_guard lock(FMutex);
    return std::exchange(FError, nullptr);
}

void TBatchWriter::Run()
{
    std::vector<const TObjectData*> chunk;
    std::vector<std::shared_ptr<void>> garbage;
    std::unique_lock lock(FMutex);
    for (;;)
    {
        FWake.wait(lock,
                   [this]
                   {
                       return FStop || FQueue.size() >= FChunkObjects || (FDrainAsked && !FQueue.empty()) ||
                              !FGarbage.empty();
                   });
        // Garbage is freed with the lock released, so a big free does not hold up Add or Drain.
        if (!FGarbage.empty())
        {
            garbage.swap(FGarbage);
            lock.unlock();
            garbage.clear();
            lock.lock();
            continue;
        }
        if (FQueue.empty() && FStop)
            return;
        // Takes everything queued, which can be more than FChunkObjects when a drain asks for it.
        chunk.swap(FQueue);
        FBusy = true;
        // Once a failure is kept, later chunks are still taken and cleared, just not written, so
        // Drain still sees the queue empty and returns.
        const bool failed = FError != nullptr;
        lock.unlock();
        if (!failed)
        {
            try
            {
                FWrite(chunk);
            }
            catch (...)
            {
                lock.lock();
                FError = std::current_exception();
                lock.unlock();
            }
        }
        chunk.clear();
        lock.lock();
        FBusy = false;
        // FWritten is signalled only when nothing more is queued; if Add ran during the write, the
        // drain flag keeps the loop going until the queue is empty.
        if (FQueue.empty())
            FWritten.notify_all();
    }
}

} // namespace orbis
