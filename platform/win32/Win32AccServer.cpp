/*
 * Hands MSAA clients the root object of the window's tree and owns what that takes: COM on the
 * thread and one Win32AccTree shared by the objects it gives out. Both are set up by the first
 * client-area request; until then the other calls do nothing.
 */
#include "platform/win32/Win32AccServer.h"

#include "platform/win32/Win32AccTree.h"
#include "platform/win32/Win32Accessible.h"
#include "ui/TForm.h"

Win32AccServer::Win32AccServer(void* window, TForm& form) : FWindow(window), FForm(form) {}

Win32AccServer::~Win32AccServer() {
  if (FTree) FTree->Detach(false);
  if (FCom) CoUninitialize();
}

bool Win32AccServer::AnswerGetObject(std::uintptr_t wparam, std::intptr_t lparam, int scale, std::intptr_t& result) {
  // The object id comes as a 32-bit value that 64-bit systems may or may not sign-extend.
  if (LONG(DWORD(lparam)) != LONG(OBJID_CLIENT)) return false;
  if (!FCom) {
    // RPC_E_CHANGED_MODE means COM already runs here in another mode: it can be used, but FCom
    // stays false so that the destructor leaves it running.
    const HRESULT h = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(h) && h != RPC_E_CHANGED_MODE) return false;
    FCom = SUCCEEDED(h);
  }
  if (!FTree) FTree = std::make_shared<Win32AccTree>(FForm, FWindow, scale);
  // A tree made by an earlier request may hold an older scale.
  FTree->SetScale(scale);
  Win32Accessible* root = Win32Accessible::Create(FTree, FForm);
  result = LresultFromObject(IID_IAccessible, WPARAM(wparam), static_cast<IAccessible*>(root));
  root->Release();  // the result holds its own reference
  return true;
}

void Win32AccServer::SetScale(int scale) {
  if (FTree) FTree->SetScale(scale);
}

void Win32AccServer::ReleaseForm() {
  if (FTree) FTree->Detach(true);
}
