#pragma once
#include <vector>

#include "platform/PollSource.h"

// Waits until `fd` (a display server's connection) has input, the time is up (negative: no limit)
// or a signal came; callers look again. The other sources (the session and accessibility buses)
// are waited on too, each one's own time counted in, and each that is ready is served before
// returning. True when `fd` has input.
bool PollWait(int fd, int timeoutMs, const std::vector<PollSource*>& others = {});
