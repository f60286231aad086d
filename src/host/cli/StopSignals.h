#pragma once

#include <csignal>

namespace orbis
{

/// While it lives, SIGINT (Ctrl+C) and SIGTERM ask the running work to stop, as the wizard's
/// "Прервать" does, instead of ending the process: the import stops between records and commits
/// what it made. Each handler resets itself, so a second signal ends the process the ordinary way
/// (committed batches stay).
class TStopSignals
{
public:
    TStopSignals();
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    /// Whether a stop signal came since construction.
    static bool Requested();

private:
    struct sigaction FPreviousInt;
    struct sigaction FPreviousTerm;
};

} // namespace orbis
