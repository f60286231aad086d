#pragma once

#include "host/gui/MapRenderer.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orbis
{

/// Draws map pictures on a thread of its own, over a connection of its own to the database (the
/// file, or a second connection to the same PostgreSQL address), so the window never waits for a
/// picture. A new request cancels the one being drawn. While it
/// has nothing to draw it looks, once a second (less often when pictures take long), whether
/// another connection committed (an import running in the window) and then draws the last
/// request again. When allowed it also brings an SQLite file's
/// spatial index up to date, on a third thread with a connection of its own (pictures go on
/// being drawn meanwhile, from what is indexed plus the parts read directly).
/// Finished pictures arrive through the signal Rendered, on the thread the worker lives in.
class TMapRenderWorker : public QObject
{
    Q_OBJECT

public:
    explicit TMapRenderWorker(QObject* aParent = nullptr);
    ~TMapRenderWorker() override;

    /// The database to draw, a file or a postgresql:// address (empty: none). Cancels the picture
    /// being drawn.
    void SetFile(const std::string& aFileName);
    /// Asks for a picture; only the latest request is drawn.
    void Request(const TRenderRequest& aRequest);
    /// Allows or forbids writing the spatial index (forbidden while an import writes the file).
    /// Forbidding waits until a build under way has stopped.
    void SetIndexingAllowed(bool anAllowed);
    /// Whether nothing is waiting to be drawn or indexed.
    bool Idle() const;

signals:
    /// A finished picture with the request it answers and the time its drawing took.
    void Rendered(const QImage& anImage, const orbis::TRenderRequest& aRequest, double aMilliseconds);
    /// Drawing failed (the file cannot be read); the message says why.
    void Failed(const QString& aMessage);
    /// The spatial index was brought up to date.
    void Indexed();

private:
    void Run();
    void StartIndexing();

    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::string FFile;
    bool FFileChanged = false;
    std::optional<TRenderRequest> FPending;
    std::optional<TRenderRequest> FLast;
    std::atomic<std::uint64_t> FGeneration{0};
    bool FIndexingAllowed = false;
    bool FIndexing = false;
    bool FIndexWanted = true;
    bool FStop = false;
    bool FBusy = false;
    std::atomic<std::int64_t> FPollMs{1000}; ///< how often to look for other connections' commits
    std::thread FThread;
    std::thread FIndexThread;
};

} // namespace orbis
