#pragma once
#include <string>

#include "platform/linux/MountTableSource.h"

// The kernel's mount table of this process's mount namespace. The file stays open: the kernel
// flags it POLLPRI when something is mounted or unmounted, so that Changed() costs one poll().
class ProcMountTable final : public MountTableSource {
 public:
  explicit ProcMountTable(const std::string& path = "/proc/self/mountinfo");
  ~ProcMountTable() override;
  ProcMountTable(const ProcMountTable&) = delete;
  ProcMountTable& operator=(const ProcMountTable&) = delete;

  bool Changed() override;
  std::string Read() override;

 private:
  int FFd = -1;
};
