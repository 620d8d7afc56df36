#pragma once
#include <sys/statvfs.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/SpaceFigures.h"

using StatvfsFunction = std::function<int(const char* path, struct statvfs* out)>;

// Asks statvfs on the calling thread: free is f_bavail x f_frsize (what the user may still write),
// total is f_blocks x f_frsize.
SpaceFigures AskStatvfs(const StatvfsFunction& statvfs, const std::string& path);

// statvfs asked by a child process, the caller waiting on a pipe. A FUSE server that takes the
// request and never answers holds only the child, which nothing can interrupt; the caller's wait
// can be, so this process can still exit, leaving the child to end when the server lets go.
int StatvfsInChild(const char* path, struct statvfs* out);
