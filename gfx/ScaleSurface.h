#pragma once
#include "gfx/Surface.h"

// The whole-number scales a picture is shown at on a dense screen.
constexpr int kMinScale = 1;
constexpr int kMaxScale = 4;

// Writes each of the `count` pixels n times over: to must hold count x n pixels.
void ScaleRow(const Pixel* from, int count, int n, Pixel* to);

// The picture with every pixel as an n x n block (nearest neighbour): n times as wide and high.
Surface ScaleSurface(const Surface& from, int n);
