/*
 * Draws pictures on a loop thread of its own. Callers post a file, a request or an indexing
 * permission under FLock, bump FGeneration and notify FWake. The loop opens its own connection
 * when the file changes. It then draws the pending request, or redraws the last one when an idle
 * poll finds a new committed data version. It emits Rendered only if no newer generation arrived
 * while it drew. When allowed, it starts the spatial index build on a separate thread, whose stop
 * check reads FStop and FIndexingAllowed under the same lock.
 */
#include "host/gui/MapRenderWorker.h"

#include "host/storage/SpatialIndex.h"
#include "host/storage/SqliteDatabase.h"
#include "host/storage/postgres/OwnConnection.h"
#include "host/storage/postgres/PgAddress.h"

#include <QElapsedTimer>

#include <chrono>
#include <memory>

namespace orbis
{

TMapRenderWorker::TMapRenderWorker(QObject* aParent) : QObject(aParent)
{
    // Registering the type lets Rendered carry a TRenderRequest through a queued connection across
    // threads.
    qRegisterMetaType<orbis::TRenderRequest>("orbis::TRenderRequest");
    // Started in the body, so every member, FIndexThread included, is built before Run can touch
    // it.
    FThread = std::thread([this] { Run(); });
}

TMapRenderWorker::~TMapRenderWorker()
{
    {
        std::lock_guard lock(FLock);
        FStop = true;
        // The generation bump makes a picture in progress see itself cancelled, so the join below
        // does not wait for it to finish.
        ++FGeneration;
    }
    FWake.notify_all();
    // Run joins the index thread before it returns, and the index build's stop check sees FStop,
    // so both threads are gone after this.
    FThread.join();
}

void TMapRenderWorker::SetFile(const std::string& aFileName)
{
    {
        std::lock_guard lock(FLock);
        FFile = aFileName;
        FFileChanged = true;
        // A waiting request and the last picture belong to the old file, so both are dropped, and
        // the new file gets its index checked.
        FPending.reset();
        FLast.reset();
        FIndexWanted = true;
        ++FGeneration;
    }
    FWake.notify_all();
}

void TMapRenderWorker::Request(const TRenderRequest& aRequest)
{
    {
        std::lock_guard lock(FLock);
        // A request still waiting is replaced outright; the generation bump cancels one being
        // drawn.
        FPending = aRequest;
        ++FGeneration;
    }
    FWake.notify_all();
}

void TMapRenderWorker::SetIndexingAllowed(bool anAllowed)
{
    std::unique_lock lock(FLock);
    FIndexingAllowed = anAllowed;
    if (anAllowed)
        FIndexWanted = true;
    else
        FWake.wait(lock, [this] { return !FIndexing; });
    FWake.notify_all();
}

bool TMapRenderWorker::Idle() const
{
    std::lock_guard lock(FLock);
    // An index build that is wanted but forbidden does not count as work.
    return !FPending && !FBusy && !FIndexing && !(FIndexingAllowed && FIndexWanted);
}

void TMapRenderWorker::Run()
{
    std::unique_ptr<TSqlConnection> db;
    // -1 means no version seen yet on this connection; the first poll only records one and never
    // redraws.
    std::int64_t seenVersion = -1;
    std::unique_lock lock(FLock);
    while (!FStop)
    {
        // woken is false only when the interval ran out with every condition false; only then is
        // the committed version polled.
        const bool woken = FWake.wait_for(lock, std::chrono::milliseconds(FPollMs), [this] {
            return FStop || FFileChanged || FPending || (FIndexingAllowed && FIndexWanted && !FIndexing);
        });
        if (FStop)
            break;
        if (FFileChanged)
        {
            FFileChanged = false;
            db.reset();
            seenVersion = -1;
            if (!FFile.empty())
            {
                const std::string file = FFile;
                // Opening may be slow, so the lock is released. A SetFile meanwhile sets
                // FFileChanged again, and the connection is replaced on the next pass.
                lock.unlock();
                try
                {
                    db = OpenOwnConnection(file);
                    if (db->Engine() == TSqlEngine::seSqlite)
                        SpatialIndex::TuneForIndex(static_cast<TSqliteDatabase&>(*db));
                }
                catch (const std::exception& e)
                {
                    emit Failed(QString::fromUtf8(e.what()));
                }
                lock.lock();
                // A request posted during the open is still pending, so the next wait returns at
                // once.
                continue;
            }
        }
        if (!db)
        {
            // Without a connection, requests are dropped rather than kept for later.
            FPending.reset();
            continue;
        }
        std::optional<TRenderRequest> request;
        if (FPending)
        {
            request = std::move(FPending);
            FPending.reset();
        }
        else if (!woken && FLast)
        {
            // Nothing asked: draw the last picture again when another connection committed.
            lock.unlock();
            // Read without the lock so callers posting requests are not held up by the database.
            const std::int64_t version = CommittedDataVersion(*db);
            lock.lock();
            if (version != seenVersion && seenVersion != -1)
                request = FLast;
            seenVersion = version;
        }
        if (request)
        {
            // Kept as FLast so a commit by another connection can redraw the same view.
            FLast = request;
            FBusy = true;
            // Any SetFile, Request or destruction after this snapshot cancels the drawing and
            // suppresses its signal.
            const std::uint64_t generation = FGeneration;
            lock.unlock();
            try
            {
                // Taken before drawing, so a commit that lands while drawing still triggers one
                // redraw later.
                seenVersion = CommittedDataVersion(*db);
                QElapsedTimer timer;
                timer.start();
                const QImage image = RenderMap(*db, *request, [&] { return FGeneration != generation; });
                const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                // Pictures redrawn because another connection committed take at most a fifth
                // of the time: an import going on in the window keeps most of the machine.
                FPollMs = std::max<std::int64_t>(1000, static_cast<std::int64_t>(ms * 4));
                // A null image comes from cancellation or a failed allocation and is not emitted.
                if (!image.isNull() && FGeneration == generation)
                    emit Rendered(image, *request, ms);
            }
            catch (const std::exception& e)
            {
                emit Failed(QString::fromUtf8(e.what()));
            }
            lock.lock();
            FBusy = false;
            continue;
        }
        if (FIndexingAllowed && FIndexWanted && !FIndexing)
        {
            // Only an SQLite file has the R*Tree; a server database is drawn from its parts.
            if (IsPostgresAddress(FFile))
                FIndexWanted = false;
            else
                StartIndexing();
        }
    }
    // Unlocked before joining, because the index thread takes FLock in its stop check and when it
    // ends.
    lock.unlock();
    if (FIndexThread.joinable())
        FIndexThread.join();
}

// Joins the previous, finished build before reusing FIndexThread; assigning over a joinable
// std::thread would call std::terminate.
void TMapRenderWorker::StartIndexing()
{
    // Called with FLock held.
    if (FIndexThread.joinable())
        FIndexThread.join();
    FIndexing = true;
    FIndexWanted = false;
    FIndexThread = std::thread(
        [this, file = FFile]
        {
            std::int64_t added = 0;
            bool stopped = false;
            try
            {
                TSqliteDatabase db(file, false);
                SpatialIndex::TuneForIndex(db);
                added = SpatialIndex::Update(db,
                                             [this, &stopped]
                                             {
                                                 std::lock_guard check(FLock);
                                                 // stopped records why Update returned, so an
                                                 // interrupted build is wanted again while a finished
                                                 // one is not.
                                                 stopped = FStop || !FIndexingAllowed;
                                                 return stopped;
                                             });
            }
            catch (const std::exception&)
            {
                // Another writer holds the file: the next import's end or the next file tries
                // again; drawing goes on without the index meanwhile.
            }
            {
                std::lock_guard done(FLock);
                FIndexing = false;
                if (stopped)
                    FIndexWanted = true;
            }
            FWake.notify_all();
            // Indexed is emitted only when rows were added.
            if (added > 0)
                emit Indexed();
        });
}

} // namespace orbis
