#pragma once
#include <optional>
#include <string>

#include "gfx/Rect.h"
#include "gfx/Surface.h"

// Writes part of the surface (clipped to it) as an 8-bit RGB PNG. The file appears whole or not
// at all: it is written under a temporary name in the same folder, then renamed. On failure,
// returns false and, given error, says why.
bool WritePng(const std::string& path, const Surface& surface, const Rect& part,
              std::string* error = nullptr);
bool WritePng(const std::string& path, const Surface& surface, std::string* error = nullptr);

// Reads any PNG into a surface; alpha, where there is any, is dropped.
std::optional<Surface> ReadPng(const std::string& path, std::string* error = nullptr);
