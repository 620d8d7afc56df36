#pragma once
#include <cstdint>

#include "survey/DriveSpace.h"
#include "survey/SurveyTarget.h"

// Bytes to megabytes: divided by 1024 and again by 1024, each truncating toward zero, so a failed
// query (-1) gives 0. Held in 64 bits, so a drive of 2^31 MB or more shows its exact figure.
constexpr std::int64_t Megabytes(std::int64_t bytes) { return bytes / 1024 / 1024; }

// One survey pass: asks `drives` about C to Z in turn and makes its writes to `target`, in order.
// Nothing is kept from one pass to the next.
void RunSurveyPass(DriveSpace& drives, SurveyTarget& target);
