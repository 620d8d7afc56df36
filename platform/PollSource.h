#pragma once
#include <poll.h>

#include <vector>

// Something besides the window system that the window's wait also watches: descriptors to poll
// and, optionally, a time by which it wants a turn even if nothing arrives.
class PollSource {
 public:
  virtual ~PollSource() = default;
  // Appends the descriptors to poll, with the events wanted.
  virtual void Watch(std::vector<pollfd>& fds) const = 0;
  // Milliseconds until the source wants a turn anyway; negative: no limit.
  virtual int TimeLeftMs() const { return -1; }
  // Handles whatever is ready; called when a descriptor is ready or the time came.
  virtual void Dispatch() = 0;
};
