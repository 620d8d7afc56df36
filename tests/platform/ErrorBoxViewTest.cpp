/*
 * Checks the layout, the word wrap and the painting of the error box without a window. The layout
 * is worked out from the title and message when the box is built, and the tests compare its
 * rectangles with each other rather than with fixed positions, because text widths depend on the
 * font. Painting goes to a Surface in memory, where single pixels are read back for the raised and
 * the pressed button.
 */
#include <gtest/gtest.h>

#include "gfx/TCanvas.h"
#include "platform/linux/boxes/ErrorBoxView.h"

TEST(ErrorBoxView, IsSizedToItsText) {
  const ErrorBoxView shortBox("Quenlow", "Not ready.");
  const ErrorBoxView longBox("Quenlow", "The device is not ready. Check that a disk is in the drive.");
  const ErrorBoxView twoLines("Quenlow", "Not ready.\nTry again.");
  EXPECT_GT(longBox.Width(), shortBox.Width());
  EXPECT_EQ(twoLines.Lines(), (std::vector<std::string>{"Not ready.", "Try again."}));
  EXPECT_GT(twoLines.TextRect().height(), shortBox.TextRect().height());

  for (const ErrorBoxView* box : {&shortBox, &longBox, &twoLines}) {
    const Rect ok = box->OkButton();
    EXPECT_EQ(ok.width(), 75);
    EXPECT_EQ(ok.height(), 23);
    // The two margins may differ by one: a width of 200 leaves 125 pixels beside the button, which
    // split into 62 and 63.
    EXPECT_LE(std::abs(ok.left - (box->Width() - ok.right)), 1) << "OK is centred";
    EXPECT_GE(ok.top, std::max(box->IconRect().bottom, box->TextRect().bottom));
    EXPECT_LT(ok.bottom, box->Height());
    EXPECT_LE(box->TextRect().right, box->Width());
    EXPECT_GE(box->TextRect().left, box->IconRect().right);
  }
}

TEST(ErrorBoxView, WrapsLongLinesAtWords) {
  std::string message;
  // Forty words and "end" make 203 characters with no newline, so each break in the result comes
  // from wrapping.
  for (int i = 0; i < 40; ++i) message += "word ";
  message += "end";
  const ErrorBoxView box("Quenlow", message);
  const TCanvas measure;
  ASSERT_GT(box.Lines().size(), 1u);
  std::string joined;
  for (const std::string& line : box.Lines()) {
    EXPECT_LE(measure.TextWidth(line), ErrorBoxView::MaxTextWidth) << line;
    // Lines are joined with one blank. The result equals the message only if each wrapped line
    // drops the blank at its break and keeps everything else.
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, message) << "no word lost";
}

TEST(ErrorBoxView, PaintsTheClassicLook) {
  ErrorBoxView box("Quenlow", "Not ready.");
  Surface s(box.Width(), box.Height());
  const Rect icon = box.IconRect(), ok = box.OkButton();
  const int cx = (icon.left + icon.right) / 2 - 1, cy = (icon.top + icon.bottom) / 2 - 1;
  struct Named {
    const char* name;
    int x, y;
    Pixel pressed, raised;
  };
  const Pixel face = ToPixel(clBtnFace), white = 0xFFFFFF, black = 0, red = 0xFF0000,
              shadow = ToPixel(clBtnShadow);
  // Rectangles leave out their right and bottom edge, so the button's last pixel is at right - 1
  // and bottom - 1, while the pixel at right, bottom is already the box's face.
  const Named pixels[] = {
      {"box corner", 0, 0, face, face},
      {"box far corner", box.Width() - 1, box.Height() - 1, face, face},
      {"centre of the cross", cx, cy, white, white},
      {"disc beside the cross", cx, icon.top + 4, red, red},
      {"default frame, top left", ok.left, ok.top, black, black},
      {"default frame, bottom right", ok.right - 1, ok.bottom - 1, black, black},
      {"just outside the button", ok.right, ok.bottom, face, face},
      {"bevel highlight or pushed shadow", ok.left + 1, ok.top + 1, shadow, white},
      {"bevel dark edge", ok.right - 2, ok.bottom - 2, shadow, black},
      {"inner shadow", ok.right - 3, ok.bottom - 3, face, shadow},
  };
  for (bool pressed : {false, true}) {
    box.Pressed = pressed;
    // Wipes the surface before each state, so a pixel left over from the raised button cannot pass
    // for one painted by the pressed one.
    s.Fill(s.bounds(), 0x123456);
    box.Paint(s);
    for (const Named& p : pixels)
      EXPECT_EQ(s.at(p.x, p.y), pressed ? p.pressed : p.raised) << p.name << (pressed ? " (pressed)" : "");
  }
}
