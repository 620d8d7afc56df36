#include "ui/TForm.h"

#include <stdexcept>

#include "ui/TApplication.h"

TForm::TForm(TComponent* owner, WindowBackend* backend)
    : TWinControl(owner), FBackend(backend) {
  SetColor(clBtnFace);
}

FrameExtents TForm::Frame() const { return FBackend ? FBackend->Frame() : FrameExtents{}; }

Rect TForm::ClientArea() const {
  const FrameExtents f = Frame();
  return {0, 0, std::max(0, Width() - f.across), std::max(0, Height() - f.down)};
}

void TForm::SetClientWidth(int width) { SetWidth(width + Frame().across); }
void TForm::SetClientHeight(int height) { SetHeight(height + Frame().down); }

void TForm::SetBounds(int left, int top, int width, int height) {
  const bool resized = width != Width() || height != Height();
  TWinControl::SetBounds(left, top, width, height);
  if (resized && FHandle) FBackend->SetClientSize(ClientWidth(), ClientHeight());
}

void TForm::Resized() {
  if (FHandle) {
    FSurface.Resize(ClientWidth(), ClientHeight());
    FDirty = FSurface.bounds();
  }
  TWinControl::Resized();
  if (OnResize) OnResize(this);
}

void TForm::CaptionChanged() {}

void TForm::HandleNeeded() {
  if (FHandle) return;
  if (!FBackend && Application) FBackend = &Application->Backend();
  if (!FBackend) return;
  if (!FBackend->Create(Left(), Top(), ClientWidth(), ClientHeight(), Caption()))
    throw std::runtime_error("the system refused to make the main window");
  FHandle = true;
  FSurface.Resize(ClientWidth(), ClientHeight());
  FDirty = FSurface.bounds();
}

void TForm::Show() {
  HandleNeeded();
  if (FShown || !FBackend) return;
  FShown = true;
  FBackend->Show();
  FDirty = FSurface.bounds();
}

void TForm::InvalidateSurfaceRect(const Rect& r) {
  if (FHandle) FDirty = FDirty.united(r.intersected(FSurface.bounds()));
}

void TForm::MarkPainted(const Rect& r) { FPainted = FPainted.united(r.intersected(FSurface.bounds())); }

void TForm::PaintAll() {
  if (!FHandle) return;
  PaintTo(FSurface, {0, 0}, FSurface.bounds());
}

Rect TForm::PaintDirty() {
  if (!FHandle) return {};
  if (!FDirty.empty()) PaintTo(FSurface, {0, 0}, FDirty);
  const Rect present = FDirty.united(FPainted);
  FDirty = {};
  FPainted = {};
  if (FShown && !present.empty()) FBackend->Present(FSurface, present);
  return present;
}

void TForm::DoCreate() {
  if (!OnCreate) return;
  // An error in the creation event is shown like any other; the form is still made.
  if (Application)
    Application->Guard([this] { OnCreate(this); });
  else
    OnCreate(this);
}

void TForm::HandleEvent(const WindowEvent& e) {
  using K = WindowEvent::Kind;
  switch (e.kind) {
    case K::Resize: {
      const FrameExtents f = Frame();
      TWinControl::SetBounds(Left(), Top(), e.width + f.across, e.height + f.down);
      break;
    }
    case K::Expose:
      MarkPainted(e.area);
      break;
    case K::ColorsChanged:
      InvalidateSurfaceRect(FSurface.bounds());
      break;
    case K::MouseDown: {
      TControl* target = ControlAt({e.x, e.y});
      if (!target) break;
      FCapture = target;
      FCaptureButton = e.button;
      const Point o = target->SurfaceOrigin();
      target->MouseDown(e.button, e.x - o.x, e.y - o.y);
      break;
    }
    case K::MouseMove:
      if (FCapture) {
        const Point o = FCapture->SurfaceOrigin();
        FCapture->MouseMove(e.x - o.x, e.y - o.y);
      }
      break;
    case K::MouseUp: {
      if (!FCapture || e.button != FCaptureButton) break;
      TControl* target = FCapture;
      FCapture = nullptr;
      const Point o = target->SurfaceOrigin();
      target->MouseUp(e.button, e.x - o.x, e.y - o.y);
      if (e.button == TMouseButton::mbLeft && ControlAt({e.x, e.y}) == target) target->Click();
      break;
    }
    case K::Wheel:
      for (TControl* c = ControlAt({e.x, e.y}); c; c = c->Parent())
        if (c->MouseWheel(e.wheelDelta)) break;
      break;
    case K::Close:
      if (Application) Application->Terminate();
      break;
  }
}
