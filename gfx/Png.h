#pragma once
#include <optional>
#include <string>

#include "gfx/Rect.h"
#include "gfx/Surface.h"

// Writes part of the surface (clipped to it) as an 8-bit RGB PNG, RGBA if it has alpha. Symbolic
// links at `path` are followed: the file they end at is written, and they stay. The file appears
// whole or not at all: it is written under a short temporary name in its folder, then renamed over
// it, keeping the mode of a file it replaces. Anything at `path` other than a regular file is
// refused and left alone. On failure, returns false and, given error, says why in a text that
// names `path`.
bool WritePng(const std::string& path, const Surface& surface, const Rect& part,
              std::string* error = nullptr);
bool WritePng(const std::string& path, const Surface& surface, std::string* error = nullptr);

// Reads any PNG into a surface; alpha, where there is any, is dropped.
std::optional<Surface> ReadPng(const std::string& path, std::string* error = nullptr);
