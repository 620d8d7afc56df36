#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gfx/FontEngine.h"

// The system's own faces through GDI: each TFont becomes a monochrome font from CreateFont, whose
// glyphs are drawn one by one into a bitmap and read back as runs. GDI's font mapper picks the
// face for any name and synthesises bold and italic where the face has none.
class GdiFontEngine final : public FontEngine {
 public:
  GdiFontEngine();
  ~GdiFontEngine() override;

 private:
  struct Scratch;  // the memory DC and bitmap that glyphs are drawn into
  class Face;

  FontFace* Resolve(const std::string& name, int height, bool bold, bool italic) override;

  std::unique_ptr<Scratch> FScratch;
  std::vector<std::unique_ptr<Face>> FFaces;
};
