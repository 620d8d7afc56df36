/*
 * Calls the given statvfs function and turns its block counts into bytes, clamped to what a signed
 * 64-bit count can hold.
 */
#include "platform/linux/Statvfs.h"

#include <limits>

namespace {

// A filesystem may report any figures; a product beyond 64 bits shows as the largest count.
std::int64_t Bytes(unsigned long long blocks, unsigned long long blockSize) {
  // The exact product is checked against the signed result: 2^53 blocks of 1024 bytes make 2^63,
  // one too many, and are clamped.
  std::int64_t bytes = 0;
  if (__builtin_mul_overflow(blocks, blockSize, &bytes)) return std::numeric_limits<std::int64_t>::max();
  return bytes;
}

}  // namespace

SpaceFigures FiguresOf(const struct statvfs& s) {
  // f_bsize stands in where the fragment size is reported as zero.
  const unsigned long long blockSize = s.f_frsize != 0 ? s.f_frsize : s.f_bsize;
  return {Bytes(s.f_bavail, blockSize), Bytes(s.f_blocks, blockSize)};
}

SpaceFigures AskStatvfs(const StatvfsFunction& statvfs, const std::string& path) {
  struct statvfs s {};
  if (statvfs(path.c_str(), &s) != 0) return {};
  return FiguresOf(s);
}

DriveAnswer AnswerStatvfs(const StatvfsFunction& statvfs, const std::string& path) {
  struct statvfs s {};
  DriveAnswer answer;
  if (statvfs(path.c_str(), &s) != 0) return answer;
  answer.figures = FiguresOf(s);
  answer.readOnly = (s.f_flag & ST_RDONLY) != 0;
  return answer;
}
