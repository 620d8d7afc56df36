#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "survey/TableDriveSpace.h"

// A DRIVES file: blocks separated by a line "---", one survey pass each. A line "C 1048576 2097152"
// says that drive C answers the free query with 1048576 bytes and the total query with 2097152
// (-1: that query fails); a letter a block leaves out fails both. "#" starts a comment; blank
// lines are ignored; letters are C to Z in either case.
using DrivesBlock = std::vector<DriveFigures>;

// Reads a DRIVES file one block at a time, so that memory does not grow with its length, and stops
// at the first bad line. Lines past 4096 bytes and files past 64 MiB are refused.
class DrivesReader {
 public:
  // `path` is the file's name as the user gave it; errors name it.
  explicit DrivesReader(const std::string& path);
  ~DrivesReader();
  DrivesReader(const DrivesReader&) = delete;
  DrivesReader& operator=(const DrivesReader&) = delete;

  // The next block, or nothing once the file is over or on bad input. An empty file is one empty
  // block, and a "---" at the end is followed by one more.
  std::optional<DrivesBlock> Next();
  // Why reading stopped early, in one line ("name:line: ..."); empty while all is well.
  const std::string& Error() const { return FError; }

 private:
  bool ReadLine(std::string& line);
  void Fail(std::string what);

  std::string FName;
  std::FILE* FFile = nullptr;
  std::string FError;
  int FLineNumber = 0;
  std::int64_t FBytes = 0;
  bool FDone = false;
};
