// The map window's redraw on a real database: opens the host window (offscreen unless a display
// is set), then zooms, pans and resizes it as a user would, and times every event the user
// interface thread handles meanwhile. Pictures are drawn on the worker thread; what is measured
// here is how long the window itself is busy per event (a paint, a wheel step, a resize...).
//
//   orbis_redraw_bench DB [STEPS]
//
// Prints the slowest event, the 95th percentile and the median, and the worker's picture times.
#include "host/gui/HostMainWindow.h"
#include "host/gui/MapRenderWorker.h"
#include "host/gui/MapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace
{

class TTimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* aReceiver, QEvent* anEvent) override
    {
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(aReceiver, anEvent);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (Measuring && Depth == 0)
        {
            Times.push_back(ms);
            if (ms > Slowest)
            {
                Slowest = ms;
                SlowestType = anEvent->type();
            }
        }
        return result;
    }
    bool Measuring = false;
    int Depth = 0;
    std::vector<double> Times;
    double Slowest = 0;
    int SlowestType = 0;
};

void Settle(orbis::TMapView& aView, std::vector<double>& aRenders)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (aView.PictureIsCurrent())
            break;
    }
    aRenders.push_back(aView.LastRenderMilliseconds());
}

double Percentile(std::vector<double> aValues, double aFraction)
{
    if (aValues.empty())
        return 0;
    std::sort(aValues.begin(), aValues.end());
    return aValues[static_cast<std::size_t>(aFraction * static_cast<double>(aValues.size() - 1))];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: orbis_redraw_bench DB [STEPS]\n";
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int steps = argc > 2 ? std::stoi(argv[2]) : 8;
    int appArgc = 1;
    TTimedApplication app(appArgc, argv);
    orbis::THostMainWindow window(argv[1]);
    window.resize(1200, 900);
    window.show();
    orbis::TMapView& view = *window.MapView();
    std::vector<double> renders;
    Settle(view, renders);
    // The index is built by then (or being built); wait for it so the figures are the steady ones.
    QElapsedTimer wait;
    wait.start();
    while (!view.Worker().Idle() && wait.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    renders.clear();
    view.ZoomToAll();
    Settle(view, renders);

    app.Measuring = true;
    app.Slowest = 0;
    const QPointF middle(view.width() / 2.0, view.height() / 2.0);
    for (int i = 0; i < steps; ++i)
    {
        // Two wheel steps in, a pan, one step out, a window resize: each followed by its picture.
        for (int zoom = 0; zoom < 2; ++zoom)
        {
            QWheelEvent wheel(middle, view.mapToGlobal(middle), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &wheel);
            view.repaint();
            Settle(view, renders);
        }
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(&view, &right);
        view.repaint();
        Settle(view, renders);
        QWheelEvent out(middle, view.mapToGlobal(middle), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &out);
        Settle(view, renders);
        window.resize(1200 - 40 * (i % 2), 900 - 30 * (i % 2));
        Settle(view, renders);
    }
    // Showing everything again reads the extent on the user-interface thread: timed as one event.
    QElapsedTimer all;
    all.start();
    view.ZoomToAll();
    const double allMs = static_cast<double>(all.nsecsElapsed()) / 1e6;
    app.Times.push_back(allMs);
    Settle(view, renders);
    // What the window does when an add-on's macro ends: the tree (with each table's row count)
    // and the map read again.
    QElapsedTimer reload;
    reload.start();
    window.Reload();
    const double reloadMs = static_cast<double>(reload.nsecsElapsed()) / 1e6;
    app.Times.push_back(reloadMs);
    Settle(view, renders);
    app.Measuring = false;
    std::printf("objects %lld, events %zu: UI thread per event max %.1f ms (event type %d), p95 %.2f ms, "
                "median %.3f ms; zoom to all %.1f ms; reload after a macro %.1f ms; worker picture median %.0f ms, "
                "max %.0f ms\n",
                static_cast<long long>(view.ObjectCount()), app.Times.size(), app.Slowest, app.SlowestType,
                Percentile(app.Times, 0.95), Percentile(app.Times, 0.5), allMs, reloadMs, Percentile(renders, 0.5),
                Percentile(renders, 1.0));
    return 0;
}
