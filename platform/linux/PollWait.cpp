/*
 * Waits in a single poll() on a main descriptor and on whatever descriptors the other sources add,
 * then dispatches the sources that are ready.
 */
#include "platform/linux/PollWait.h"

bool PollWait(int fd, int timeoutMs, const std::vector<PollSource*>& others) {
  std::vector<pollfd> fds{{fd, POLLIN, 0}};
  std::vector<std::size_t> firsts;  // each source's first descriptor in fds
  for (PollSource* other : others) {
    firsts.push_back(fds.size());
    other->Watch(fds);
    const int wanted = other->TimeLeftMs();
    // With no limit (-1), a source wanting 50 ms sets 50, and a later one wanting 20 sets 20.
    if (wanted >= 0 && (timeoutMs < 0 || wanted < timeoutMs)) timeoutMs = wanted;
  }
  firsts.push_back(fds.size());
  if (poll(fds.data(), nfds_t(fds.size()), timeoutMs) < 0) fds[0].revents = 0;
  for (std::size_t k = 0; k < others.size(); ++k) {
    // A source whose time has run out is served even without input.
    bool ready = others[k]->TimeLeftMs() == 0;
    for (std::size_t i = firsts[k]; i < firsts[k + 1]; ++i) ready = ready || fds[i].revents != 0;
    if (ready) others[k]->Dispatch();
  }
  return fds[0].revents != 0;
}
