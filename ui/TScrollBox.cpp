/*
 * Scrolls child controls by moving them, and draws and operates two scroll bars outside the client
 * area. FBars is the state both jobs share: each layout ends in AlignDone, which measures the
 * children into Range, decides which bars are Showing and pulls Position back within its limits.
 * Scrolling by mouse, wheel or key goes through ScrollTo, which shifts the children and then asks
 * for a layout. Painting and hit-testing both take their geometry from LayoutOf, so a change there
 * moves the drawn parts and the clickable ones together.
 */
#include "ui/TScrollBox.h"

#include <algorithm>

#include "ui/Frames.h"

namespace {

int Along(TScrollBox::Axis axis, int x, int y) { return axis == TScrollBox::Vert ? y : x; }

// The classic track: where the scroll-bar colour is the button face, a checker of highlight
// and face; otherwise the plain scroll-bar colour.
void FillTrack(TCanvas& canvas, const Rect& r) {
  const bool dither = ColorToRGB(clScrollBar) == ColorToRGB(clBtnFace);
  canvas.Brush.Color = dither ? clBtnFace : clScrollBar;
  canvas.FillRect(r);
  if (!dither) return;
  // The checker is set pixel by pixel, so the loop is cut down to the clip. Light pixels fall
  // where x + y is even, whatever the clip's left edge: at left 3 and y 4 the row starts at x 4. A
  // partial repaint therefore joins up with the pattern already there.
  const Rect c = r.intersected(canvas.ClipRect());
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left + ((c.left + y) & 1); x < c.right; x += 2) canvas.SetPixel(x, y, clBtnHighlight);
}

}  // namespace

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 41); }

void TScrollBox::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  Invalidate();
  Realign(nullptr);
}

void TScrollBox::SetCtl3D(bool value) {
  if (value == FCtl3D) return;
  FCtl3D = value;
  Invalidate();
  Realign(nullptr);
}

// No Invalidate here: the layout reaches AlignDone, which repaints if the bar appears or goes
// away.
void TScrollBox::SetBarVisible(Axis axis, bool value) {
  if (value == FBars[axis].Visible) return;
  FBars[axis].Visible = value;
  Realign(nullptr);
}

int TScrollBox::BorderWidth() const {
  return FBorderStyle == bsNone ? 0 : EdgeWidth(FCtl3D ? TEdge::Sunken : TEdge::Flat);
}

// Takes the bars as arguments so that AlignDone can try out combinations before storing one. The
// max keeps the rectangle from turning inside out when the box is smaller than its border and
// bars.
Rect TScrollBox::ClientFor(bool horzShowing, bool vertShowing) const {
  const int b = BorderWidth();
  return {b, b, std::max(b, Width() - b - (vertShowing ? ScrollBarSize : 0)),
          std::max(b, Height() - b - (horzShowing ? ScrollBarSize : 0))};
}

Rect TScrollBox::ClientArea() const { return ClientFor(FBars[Horz].Showing, FBars[Vert].Showing); }

int TScrollBox::Page(Axis axis) const { return axis == Vert ? ClientHeight() : ClientWidth(); }

// A bar that is not showing allows only position 0, so content whose bar goes away returns to its
// start.
int TScrollBox::MaxPosition(Axis axis) const {
  const Bar& bar = FBars[axis];
  return bar.Showing ? std::max(0, bar.Range - Page(axis)) : 0;
}

// Children hold scrolled coordinates, so adding Position back gives an extent that does not depend
// on scrolling: a child 20 high, placed at 200 and scrolled by 50, sits at 150 and still yields
// 150 + 20 + 50 = 220.
int TScrollBox::ContentExtent(Axis axis) const {
  int extent = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    if (!c->Visible()) continue;
    if (axis == Vert && (c->Align() == alTop || c->Align() == alNone))
      extent = std::max(extent, c->Top() + c->Height() + FBars[Vert].Position);
    if (axis == Horz && c->Align() == alNone)
      extent = std::max(extent, c->Left() + c->Width() + FBars[Horz].Position);
  }
  return extent;
}

// The area starts at minus the scroll position, so a layout puts aligned children where scrolling
// has taken them instead of back at the top. It covers the whole content, not just the visible
// page.
Rect TScrollBox::AlignArea() const {
  const Rect c = ClientRect();
  const int h = FBars[Horz].Position, v = FBars[Vert].Position;
  return {-h, -v, -h + std::max(c.width(), ContentExtent(Horz)), -v + std::max(c.height(), ContentExtent(Vert))};
}

// Runs after each layout. The order matters: ranges first, then the bars that follow from them,
// then the positions, because MaxPosition reads both Range and Showing.
void TScrollBox::AlignDone() {
  const std::array<Bar, 2> before = FBars;
  for (Axis a : {Horz, Vert}) FBars[a].Range = ContentExtent(a);
  // Each bar that shows narrows the other axis; two rounds from none settle it.
  bool horz = false, vert = false;
  // With a 100 x 100 client and content 95 wide and 120 high, the first round shows the vertical
  // bar; that leaves a width of 84, so the second adds the horizontal one.
  for (int round = 0; round < 2; ++round) {
    const Rect c = ClientFor(horz, vert);
    vert = FBars[Vert].Visible && FBars[Vert].Range > c.height();
    horz = FBars[Horz].Visible && FBars[Horz].Range > c.width();
  }
  const bool clientChanged = horz != FBars[Horz].Showing || vert != FBars[Vert].Showing;
  FBars[Horz].Showing = horz;
  FBars[Vert].Showing = vert;
  if (clientChanged || before[Horz].Range != FBars[Horz].Range || before[Vert].Range != FBars[Vert].Range)
    Invalidate();
  // Aligned children must be fitted to the new client area. This calls AlignDone again, but the
  // flags are already stored, so the recursion stops as soon as they come out the same.
  if (clientChanged) Realign(nullptr);
  for (Axis a : {Horz, Vert})
    if (FBars[a].Position > MaxPosition(a)) ScrollTo(a, MaxPosition(a));
}

void TScrollBox::ScrollTo(Axis axis, int position) {
  Bar& bar = FBars[axis];
  position = std::clamp(position, 0, MaxPosition(axis));
  const int delta = bar.Position - position;
  if (delta == 0) return;
  AccNotify(TAccChange::acScrolled);
  bar.Position = position;
  // ContentExtent adds Position to each child's place, so a layout halfway through the loop would
  // mix moved and unmoved children. EnableAlign runs one layout when all have moved, unless an
  // outer DisableAlign still holds.
  DisableAlign();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (axis == Vert)
      c->SetTop(c->Top() + delta);
    else
      c->SetLeft(c->Left() + delta);
  }
  EnableAlign();
  Invalidate();
}

// Works in own coordinates, with offsets counted from the bar's start. For a 100 px bar, page 100
// and range 400, the arrows take 16 each and the track 68, so the thumb is 68 * 100 / 400 = 17
// long; at position 150 of 300 it starts at 16 + 51 * 150 / 300 = 41.
TScrollBox::Layout TScrollBox::LayoutOf(Axis axis) const {
  Layout l;
  const Rect c = ClientArea();
  l.bar = axis == Vert ? Rect{c.right, c.top, c.right + ScrollBarSize, c.bottom}
                       : Rect{c.left, c.bottom, c.right, c.bottom + ScrollBarSize};
  l.length = axis == Vert ? l.bar.height() : l.bar.width();
  // On a short bar the two arrows share the length, and with no room for MinThumb between them the
  // thumb is left out.
  l.arrow = std::min(ScrollBarSize, l.length / 2);
  const Bar& bar = FBars[axis];
  const int track = l.length - 2 * l.arrow;
  if (!bar.Showing || bar.Range <= 0 || track < MinThumb) return l;
  const int thumb = std::max(MinThumb, int(static_cast<long long>(track) * Page(axis) / bar.Range));
  if (thumb > track) return l;
  const int maxPosition = MaxPosition(axis);
  l.thumbLength = thumb;
  l.thumbStart = l.arrow + (maxPosition > 0 ? int(static_cast<long long>(track - thumb) * bar.Position / maxPosition) : 0);
  return l;
}

Rect TScrollBox::Span(const Layout& l, Axis axis, int from, int to) const {
  return axis == Vert ? Rect{l.bar.left, l.bar.top + from, l.bar.right, l.bar.top + to}
                      : Rect{l.bar.left + from, l.bar.top, l.bar.left + to, l.bar.bottom};
}

TScrollBox::Part TScrollBox::PartAt(Axis axis, int x, int y) const {
  if (!FBars[axis].Showing) return Part::None;
  const Layout l = LayoutOf(axis);
  if (!l.bar.contains(x, y)) return Part::None;
  const int at = Along(axis, x, y) - Along(axis, l.bar.left, l.bar.top);
  if (at < l.arrow) return Part::LineBack;
  if (at >= l.length - l.arrow) return Part::LineForward;
  // Without a thumb there is nothing to page against, so the strip between the arrows takes no
  // clicks.
  if (l.thumbLength == 0) return Part::None;
  if (at < l.thumbStart) return Part::PageBack;
  if (at < l.thumbStart + l.thumbLength) return Part::Thumb;
  return Part::PageForward;
}

Rect TScrollBox::PartRect(Axis axis, Part part) const {
  const Layout l = LayoutOf(axis);
  switch (part) {
    case Part::None: return {};
    case Part::LineBack: return Span(l, axis, 0, l.arrow);
    case Part::PageBack: return Span(l, axis, l.arrow, l.thumbStart);
    case Part::Thumb: return Span(l, axis, l.thumbStart, l.thumbStart + l.thumbLength);
    case Part::PageForward: return Span(l, axis, l.thumbStart + l.thumbLength, l.length - l.arrow);
    case Part::LineForward: return Span(l, axis, l.length - l.arrow, l.length);
  }
  return {};
}

// The targets may lie outside the range; ScrollTo clamps them. Pressing the thumb moves nothing by
// itself, as MouseMove does the dragging.
void TScrollBox::StepFor(Axis axis, Part part) {
  const int position = FBars[axis].Position;
  switch (part) {
    case Part::LineBack: ScrollTo(axis, position - LineStep); break;
    case Part::LineForward: ScrollTo(axis, position + LineStep); break;
    case Part::PageBack: ScrollTo(axis, position - Page(axis)); break;
    case Part::PageForward: ScrollTo(axis, position + Page(axis)); break;
    case Part::None:
    case Part::Thumb: break;
  }
}

void TScrollBox::MouseDown(TMouseButton button, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  for (Axis axis : {Horz, Vert}) {
    const Part part = PartAt(axis, x, y);
    if (part == Part::None) continue;
    FPressedAxis = axis;
    FPressed = part;
    FPressedHot = true;
    if (part == Part::Thumb) {
      const Rect thumb = PartRect(axis, part);
      // Remembers where on the thumb it was grabbed, so that it does not jump to the pointer on
      // the first move.
      FDragOffset = Along(axis, x, y) - Along(axis, thumb.left, thumb.top);
    }
    StepFor(axis, part);
    Invalidate();
    return;
  }
}

void TScrollBox::MouseMove(int x, int y) {
  if (FPressed == Part::Thumb) {
    const Layout l = LayoutOf(FPressedAxis);
    const int travel = l.length - 2 * l.arrow - l.thumbLength;
    if (travel <= 0) return;
    const int start = Along(FPressedAxis, x, y) - FDragOffset - Along(FPressedAxis, l.bar.left, l.bar.top) - l.arrow;
    // The inverse of the thumbStart formula in LayoutOf, rounded to the nearest position. With 51
    // px of travel and a maximum of 300, a thumb 10 px down the track gives (3000 + 25) / 51 = 59.
    // Dragging past either end is clamped by ScrollTo.
    ScrollTo(FPressedAxis, int((static_cast<long long>(start) * MaxPosition(FPressedAxis) + travel / 2) / travel));
    return;
  }
  // An arrow looks pressed only while the pointer is over it, but the press itself lasts until
  // MouseUp, so moving back on pushes it in again.
  if (FPressed == Part::LineBack || FPressed == Part::LineForward) {
    const bool hot = PartRect(FPressedAxis, FPressed).contains(x, y);
    if (hot == FPressedHot) return;
    FPressedHot = hot;
    Invalidate();
  }
}

void TScrollBox::MouseUp(TMouseButton, int, int) {
  if (FPressed == Part::None) return;
  FPressed = Part::None;
  Invalidate();
}

bool TScrollBox::ScrollKey(TKey key) {
  switch (key) {
    case TKey::Up: StepFor(Vert, Part::LineBack); return true;
    case TKey::Down: StepFor(Vert, Part::LineForward); return true;
    case TKey::PageUp: StepFor(Vert, Part::PageBack); return true;
    case TKey::PageDown: StepFor(Vert, Part::PageForward); return true;
    // The scrolling keys count as handled even when the content is already at the end and nothing
    // moves.
    case TKey::Home: ScrollTo(Vert, 0); return true;
    case TKey::End: ScrollTo(Vert, MaxPosition(Vert)); return true;
    case TKey::Other:
    case TKey::F5: return false;
  }
  return false;
}

std::optional<TAccValue> TScrollBox::AccValue() const { return TAccValue{0, MaxPosition(Vert), FBars[Vert].Position}; }

bool TScrollBox::MouseWheel(int delta) {
  if (!FBars[Vert].Showing) return false;
  // A positive delta scrolls towards the top: one notch is 3 * 8 = 24 px.
  ScrollTo(Vert, FBars[Vert].Position - delta * WheelLines * LineStep);
  return true;
}

void TScrollBox::PaintNonClient(TCanvas& canvas) {
  if (FBorderStyle == bsSingle) DrawEdge(canvas, {0, 0, Width(), Height()}, FCtl3D ? TEdge::Sunken : TEdge::Flat);
  for (Axis axis : {Horz, Vert})
    if (FBars[axis].Showing) PaintBar(canvas, axis);
  // With both bars showing, each stops at the client edge, leaving a corner square that neither
  // covers.
  if (FBars[Horz].Showing && FBars[Vert].Showing) {
    const Rect c = ClientArea();
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect({c.right, c.bottom, c.right + ScrollBarSize, c.bottom + ScrollBarSize});
  }
}

void TScrollBox::PaintBar(TCanvas& canvas, Axis axis) {
  const Layout l = LayoutOf(axis);
  const auto arrow = [&](Part part, TArrow direction) {
    const Rect r = PartRect(axis, part);
    const bool down = FPressed == part && FPressedAxis == axis && FPressedHot;
    DrawButtonFace(canvas, r, down);
    DrawArrow(canvas, down ? r.translated(1, 1) : r, direction);
  };
  arrow(Part::LineBack, axis == Vert ? TArrow::Up : TArrow::Left);
  arrow(Part::LineForward, axis == Vert ? TArrow::Down : TArrow::Right);
  FillTrack(canvas, Span(l, axis, l.arrow, l.length - l.arrow));
  if (l.thumbLength > 0) DrawButtonFace(canvas, PartRect(axis, Part::Thumb), false);
}
