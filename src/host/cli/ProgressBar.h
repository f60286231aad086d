#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace orbis
{

/// The progress line: bar, percent, "count из total", rate and the time left at that rate.
std::string ProgressText(std::int64_t aCount, std::int64_t aTotal, double aSeconds);

/// A one-line progress display (ProgressText) on a terminal stream. Disabled,
/// it does nothing; enabled, it redraws at most ten times a second whatever the update rate, so
/// calling Update once per record costs a clock read.
class TProgressBar
{
public:
    TProgressBar(std::FILE* aStream, std::int64_t aTotal, bool anEnabled);
    ~TProgressBar() { Finish(); }
    TProgressBar(const TProgressBar&) = delete;
    TProgressBar& operator=(const TProgressBar&) = delete;

    void Update(std::int64_t aCount);
    /// Prints a line of its own; the bar is drawn again below it at the next update.
    void Say(const std::string& aLine);
    /// Clears the line; later updates do nothing.
    void Finish();

private:
    void Draw(std::int64_t aCount);

    std::FILE* FStream;
    std::int64_t FTotal;
    bool FEnabled;
    bool FDrawn = false;
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FLastDraw;
};

} // namespace orbis
