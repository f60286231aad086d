/*
 * Draws one self-overwriting progress line on a stream. Update throttles drawing to once per 100
 * ms. Say clears the bar, prints its own line and lets the next update redraw. Finish, which the
 * destructor also calls, clears the line and disables further drawing. ProgressText formats the
 * line from the count, the total and the elapsed time.
 */
#include "host/cli/ProgressBar.h"

#include <algorithm>
#include <string>

namespace orbis
{

TProgressBar::TProgressBar(std::FILE* aStream, std::int64_t aTotal, bool anEnabled)
    : FStream(aStream), FTotal(aTotal), FEnabled(anEnabled), FStart(std::chrono::steady_clock::now()),
      FLastDraw(FStart)
{
}

void TProgressBar::Update(std::int64_t aCount)
{
    if (!FEnabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first update, and the first one after Say, always draws, since FDrawn is false then.
    if (FDrawn && now - FLastDraw < std::chrono::milliseconds(100))
        return;
    FLastDraw = now;
    Draw(aCount);
}

void TProgressBar::Say(const std::string& aLine)
{
    // "\r\x1b[K" returns to column 0 and erases to the end of the line; the line itself is printed
    // even when the bar is disabled.
    if (FEnabled && FDrawn)
        std::fputs("\r\x1b[K", FStream);
    std::fputs((aLine + "\n").c_str(), FStream);
    std::fflush(FStream);
    FDrawn = false;
}

std::string ProgressText(std::int64_t aCount, std::int64_t aTotal, double aSeconds)
{
    constexpr int Width = 30;
    const double rate = aSeconds > 0 ? static_cast<double>(aCount) / aSeconds : 0.0;
    char text[160];
    // With an unknown total only the count and rate are shown.
    if (aTotal <= 0)
    {
        std::snprintf(text, sizeof text, "%lld  %.0f объектов/с", static_cast<long long>(aCount), rate);
        return text;
    }
    // The clamp makes a count over the total show a full bar. With done 250 of 1000 and Width 30,
    // filled is 7 and percent is 25.
    const std::int64_t done = std::clamp<std::int64_t>(aCount, 0, aTotal);
    const auto filled = static_cast<int>(Width * done / aTotal);
    const std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(Width - filled), '-') + "]";
    const auto percent = static_cast<int>(100 * done / aTotal);
    // The time left is known once some records went by at a measurable rate.
    std::string left = "--:--";
    if (rate > 0 && done > 0)
    {
        // The remaining time is rounded to whole seconds: 750 left at 50 per second gives 15,
        // shown as "0:15"; 3725 gives "1:02:05".
        const auto seconds = static_cast<long long>(static_cast<double>(aTotal - done) / rate + 0.5);
        char buffer[48];
        if (seconds >= 3600)
            std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
        else
            std::snprintf(buffer, sizeof buffer, "%lld:%02lld", seconds / 60, seconds % 60);
        left = buffer;
    }
    std::snprintf(text, sizeof text, "%s %3d%%  %lld из %lld  %.0f объектов/с  осталось %s", bar.c_str(), percent,
                  static_cast<long long>(aCount), static_cast<long long>(aTotal), rate, left.c_str());
    return text;
}

void TProgressBar::Draw(std::int64_t aCount)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    std::fprintf(FStream, "\r%s\x1b[K", ProgressText(aCount, FTotal, seconds).c_str());
    std::fflush(FStream);
    FDrawn = true;
}

void TProgressBar::Finish()
{
    if (FEnabled && FDrawn)
    {
        std::fputs("\r\x1b[K", FStream);
        std::fflush(FStream);
    }
    FEnabled = false;
}

} // namespace orbis
