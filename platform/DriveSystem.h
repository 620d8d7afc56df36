#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/DriveWorker.h"
#include "survey/DriveSpace.h"

// What a platform tells the drive engine: which drives there are, and how one is asked.
class DriveSystem {
 public:
  struct Drive {
    std::string key;          // what is asked; a drive whose key changes gets a new worker
    bool mayBlock = true;     // asked by a worker; otherwise on the calling thread, which is cheaper
    std::optional<DriveView> view;  // none: the answers tell the kind and the name
    std::string place;        // the mount point (Linux), "E:" (Windows)
    bool readOnly = false;    // as the system's table of drives says; answers may say so too
  };
  using Layout = std::array<std::optional<Drive>, kLastDrive + 1>;  // by drive number, C to Z

  virtual ~DriveSystem() = default;
  // Brings `layout` up to the system's drives as they are now; whether anything changed. Called
  // once when the engine starts and once at the start of each pass, never in between.
  virtual bool Update(Layout& layout) = 0;
  // Asks a drive that does not block, on the calling thread.
  virtual DriveAnswer Ask(DriveNumber number, const Drive& drive) = 0;
  // A worker for a drive that may block; null when none can be had now.
  virtual std::unique_ptr<DriveWorker> MakeWorker(DriveNumber number, const Drive& drive) = 0;
  // The drive that holds the working directory (upper case), or 0, as of the last Update.
  virtual char CurrentDrive() = 0;
};
