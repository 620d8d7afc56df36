#pragma once
#include <sys/statvfs.h>

#include <functional>
#include <string>

#include "platform/DriveWorker.h"
#include "platform/SpaceFigures.h"

using StatvfsFunction = std::function<int(const char* path, struct statvfs* out)>;

// Free is f_bavail x f_frsize (what the user may still write), total is f_blocks x f_frsize.
SpaceFigures FiguresOf(const struct statvfs& s);

// Asks statvfs on the calling thread.
SpaceFigures AskStatvfs(const StatvfsFunction& statvfs, const std::string& path);

// The same, as a drive's answer: its figures and whether it is mounted read-only (ST_RDONLY).
DriveAnswer AnswerStatvfs(const StatvfsFunction& statvfs, const std::string& path);
