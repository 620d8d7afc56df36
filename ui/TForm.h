#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/TWinControl.h"
#include "ui/WindowBackend.h"

using TKeyEvent = std::function<void(TObject* sender, TKey key, bool repeat)>;

enum TBorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

// A top-level window. Left and Top are its outer position on the screen; Width and Height its
// outer size, the frame included. The client area is the surface it paints into.
class TForm : public TWinControl {
 public:
  // The backend may be null until the form needs its system window (Application's is used then).
  explicit TForm(TComponent* owner, WindowBackend* backend = nullptr);
  ~TForm() override { SetAccListener(nullptr); }

  Rect ClientArea() const override;
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  void SetBounds(int left, int top, int width, int height) override;

  std::uint8_t BorderIcons = biSystemMenu | biMinimize | biMaximize;
  bool OldCreateOrder = true;
  TNotifyEvent OnCreate;
  TNotifyEvent OnResize;
  // A key the program answers went down (KeyUp is not passed on).
  TKeyEvent OnKeyDown;

  // Makes the system window, hidden, and the surface, if not done yet; throws std::runtime_error
  // when the system refuses to make the window.
  void HandleNeeded();
  bool HandleAllocated() const { return FHandle; }
  void Show();
  bool IsShown() const { return FShown; }
  WindowBackend* Backend() const { return FBackend; }

  // Painting: parts of the surface wait to be repainted and presented. Rectangles are design
  // pixels of the client area; the surface holds it at DrawScale().
  void InvalidateSurfaceRect(const Rect& r);
  // A part that was painted at once and only waits to be presented.
  void MarkPainted(const Rect& r);
  // Repaints what is dirty and presents what changed. Returns the part presented.
  Rect PaintDirty();
  // Repaints the whole client area (no present).
  void PaintAll();
  Surface& SurfaceForPaint() { return FSurface; }
  const Surface& surface() const { return FSurface; }
  // The scale the surface is drawn at, in 120ths (the backend's WindowBackend::DrawScale).
  int DrawScale() const { return FDrawScale; }

  // One event from the window system.
  void HandleEvent(const WindowEvent& event);

  // The one listener to accessibility changes (the platform's bridge); null: nobody listens, and
  // no change is noted.
  void SetAccListener(TAccListener* listener);
  TAccListener* AccListener() const { return FAccListener; }
  // Whether any form has a listener: while none has, a change costs one test of this.
  static bool AnyAccListener() { return FListening > 0; }
  // Tells the listener the changes noted since the last call that still stand. The application
  // calls it after each turn of its loop.
  void FlushAccChanges();
  // What has the keyboard focus: the form itself while its window has it, else null.
  TControl* AccFocus() const;
  bool Focused() const { return FFocused; }

  TAccRole AccRole() const override { return TAccRole::arFrame; }

 protected:
  // Runs OnCreate; the form definition's reader calls it once every control exists.
  void DoCreate();
  void Resized() override;
  void CaptionChanged() override;

 private:
  friend class TControl;
  FrameExtents Frame() const;
  // Sizes the surface for the client area at the backend's scale, all of it to repaint.
  void ResizeSurface();
  Rect DesignBounds() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  // A change noted, with what the control showed before it, to tell only if it still differs.
  // The control is held by id: it may be destroyed before the changes are told.
  struct AccPending {
    TAccId control;
    TAccChange change;
    std::string name;
    std::optional<TAccValue> value;
    bool visible;
    bool focused;
    Rect rect;
  };
  // A control that stood in the tree, gone with the control being destroyed, to tell if its
  // accessible parent is still there.
  struct AccGone {
    TAccId control;
    TAccId parent;
    int index;
  };
  void NoteAccChange(TControl& control, TAccChange change);
  // The control is being destroyed: nothing holds it from now on, and the listener will be told.
  void ControlGoing(TControl& control);

  WindowBackend* FBackend;
  bool FHandle = false;
  bool FShown = false;
  Surface FSurface;
  int FDrawScale = kScaleUnit;
  Rect FDirty;      // to repaint and present
  Rect FPainted;    // painted at once, to present
  TControl* FCapture = nullptr;
  TMouseButton FCaptureButton = TMouseButton::mbLeft;
  bool FFocused = false;
  TAccListener* FAccListener = nullptr;
  static inline int FListening = 0;
  std::vector<AccPending> FAccPending;
  std::vector<AccGone> FAccGone;
};
