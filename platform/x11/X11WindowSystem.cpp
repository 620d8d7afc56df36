/*
 * Opens an X11 backend; on failure the caller gets null and the backend's error text.
 */
#include "platform/WindowSystem.h"
#include "platform/x11/X11Backend.h"

std::unique_ptr<WindowBackend> OpenWindowSystem(std::string& error) {
  auto backend = std::make_unique<X11Backend>();
  if (backend->Connect()) return backend;
  error = backend->Error();
  return nullptr;
}
