#include "host/cli/ProgressBar.h"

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
    if (FDrawn && now - FLastDraw < std::chrono::milliseconds(100))
        return;
    FLastDraw = now;
    Draw(aCount);
}

void TProgressBar::Draw(std::int64_t aCount)
{
    constexpr int Width = 30;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    const double rate = seconds > 0 ? static_cast<double>(aCount) / seconds : 0.0;
    std::string bar;
    if (FTotal > 0)
    {
        const auto filled = static_cast<int>(Width * std::min<std::int64_t>(aCount, FTotal) / FTotal);
        bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
              std::string(static_cast<std::size_t>(Width - filled), '-') + "] ";
    }
    std::fprintf(FStream, "\r%s%lld из %lld  %.0f объектов/с\x1b[K", bar.c_str(),
                 static_cast<long long>(aCount), static_cast<long long>(FTotal), rate);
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
