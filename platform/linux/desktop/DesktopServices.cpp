/*
 * Ties the session bus, the notifier and the accessibility bridge together for a window backend.
 * The bus and the notifier live as long as this object, while the bridge comes and goes with the
 * form. Buses are started by StartAfterFirstFrame, and a bridge made later starts at once.
 */
#include "platform/linux/desktop/DesktopServices.h"

#include "platform/linux/bus/SessionBus.h"
#include "platform/linux/desktop/DesktopNotifier.h"

DesktopServices::DesktopServices(std::function<void(const TNotice&)> noticeBox)
    : FSession(std::make_unique<SessionBus>()),
      FNotifier(std::make_unique<DesktopNotifier>(*FSession, std::move(noticeBox))) {}

// The notifier and the bridge refer to the session, so it goes last.
DesktopServices::~DesktopServices() {
  if (FBridge) FBridge->ForgetForm();  // the application and its forms are gone
  FBridge.reset();
  FNotifier.reset();
  FSession.reset();
}

void DesktopServices::StartAfterFirstFrame() {
  FStarted = true;
  if (FBridge && !FBridge->Started()) FBridge->Start();
  if (!FSession->Started()) FSession->Start();
}

std::vector<PollSource*> DesktopServices::Sources() {
  std::vector<PollSource*> sources{FSession.get(), FNotifier.get()};
  if (FBridge) sources.push_back(FBridge.get());
  return sources;
}

void DesktopServices::SetAccessibleRoot(TForm* form, AtspiBridge::Host host) {
  if (FBridge) FBridge->ForgetForm();
  FBridge.reset();
  if (!form) return;
  FBridge = std::make_unique<AtspiBridge>(*form, *FSession, std::move(host));
  // Gives a new bridge the text of a box that was already showing.
  if (FAlert) FBridge->SetAlert(FAlert);
  if (FStarted) FBridge->Start();
}

// Focus changes are reported to the bridge and still reach the window; a key goes no further if
// the bridge takes it.
bool DesktopServices::Filter(const WindowEvent& e) {
  if (!FBridge) return false;
  switch (e.kind) {
    case WindowEvent::Kind::FocusIn:
    case WindowEvent::Kind::FocusOut:
      FBridge->WindowFocus(e.kind == WindowEvent::Kind::FocusIn);
      return false;
    case WindowEvent::Kind::KeyDown:
    case WindowEvent::Kind::KeyUp:
      return FBridge->TakeKey(e);
    default:
      return false;
  }
}

void DesktopServices::SetAlert(const std::optional<std::string>& text) {
  FAlert = text;
  if (FBridge) FBridge->SetAlert(text);
}

void DesktopServices::Notify(const TNotice& notice) { FNotifier->Notify(notice); }

void DesktopServices::Withdraw(std::string_view key) { FNotifier->Withdraw(key); }

void DesktopServices::Act(const TNotice& notice, std::string_view action) { FNotifier->Act(notice, action, {}); }
