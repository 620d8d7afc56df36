#pragma once
#include <string>

// Where the mount table comes from.
class MountTableSource {
 public:
  virtual ~MountTableSource() = default;
  // Whether the table may have changed since this was last asked. Cheap: asked on every pass.
  virtual bool Changed() = 0;
  // The whole mountinfo text; empty when it cannot be read.
  virtual std::string Read() = 0;
};
