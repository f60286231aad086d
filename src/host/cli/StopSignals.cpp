/*
 * Installs one-shot SIGINT and SIGTERM handlers that only set a flag, restoring the previous
 * handlers on destruction; work polls Requested.
 */
#include "host/cli/StopSignals.h"

namespace orbis
{

namespace
{

volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void OnStopSignal(int)
{
    gStopRequested = 1;
}

} // namespace

TStopSignals::TStopSignals()
{
    gStopRequested = 0;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    // SA_RESETHAND puts back the default action after the first delivery.
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &FPreviousInt);
    sigaction(SIGTERM, &action, &FPreviousTerm);
}

TStopSignals::~TStopSignals()
{
    sigaction(SIGINT, &FPreviousInt, nullptr);
    sigaction(SIGTERM, &FPreviousTerm, nullptr);
}

bool TStopSignals::Requested()
{
    return gStopRequested != 0;
}

} // namespace orbis
