#include "host/cli/ProcessIdentity.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace orbis
{

std::string MachineName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "?";
    return name;
}

bool ProcessMayRun(const std::string& aMachine, std::int64_t aProcess)
{
    if (aMachine != MachineName())
        return true;
    if (aProcess <= 0)
        return false;
    // Signal 0 only asks whether the process exists; EPERM means it does, under another user.
    return kill(static_cast<pid_t>(aProcess), 0) == 0 || errno == EPERM;
}

} // namespace orbis
