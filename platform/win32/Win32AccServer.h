#pragma once
#include <cstdint>
#include <memory>

class TForm;
class Win32AccTree;

// Serves the window's content to MSAA clients. Nothing happens until a client first asks the window
// for its client object (WM_GETOBJECT): then COM starts on the window's thread, the tree follows the
// form and its changes are raised as WinEvents. Objects handed out may outlive this server; they
// answer CO_E_OBJNOTCONNECTED once it has gone.
class Win32AccServer {
 public:
  Win32AccServer(void* window, TForm& form);
  // The form may be gone by now: it is not touched.
  ~Win32AccServer();
  Win32AccServer(const Win32AccServer&) = delete;
  Win32AccServer& operator=(const Win32AccServer&) = delete;

  // The answer to WM_GETOBJECT for the client area; false for any other object the system asks for.
  bool AnswerGetObject(std::uintptr_t wparam, std::intptr_t lparam, int scale, std::intptr_t& result);
  void SetScale(int scale);
  // Stops serving the form, which is still there, before it goes.
  void ReleaseForm();

 private:
  void* FWindow;
  TForm& FForm;
  std::shared_ptr<Win32AccTree> FTree;
  bool FCom = false;  // this server started COM on the thread, and ends it
};
