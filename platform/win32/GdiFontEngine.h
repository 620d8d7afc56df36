#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/FontEngine.h"

// The system's own faces through GDI: each TFont becomes a monochrome font from CreateFont, whose
// glyphs are drawn one by one into a bitmap and read back as runs. GDI's font mapper picks the
// face for any name and synthesises bold and italic where the face has none. A code point the face
// lacks comes from the first of a few system faces that has it, at the same cell: the design face
// is added privately, where GDI's own font linking does not reach.
class GdiFontEngine final : public FontEngine {
 public:
  GdiFontEngine();
  ~GdiFontEngine() override;

 private:
  struct Scratch;  // the memory DC and bitmap that glyphs are drawn into
  class Face;

  FontFace* Resolve(const std::string& name, int height, bool bold, bool italic) override;
  // The first fallback face, fitted to a cell of `ascent` rows above the baseline and `descent`
  // below it, that has c; nullptr when none does.
  Face* Fallback(char32_t c, int ascent, int descent, bool bold, bool italic);
  // `family` at the largest size whose ascent and descent fit; nullptr when the system lacks it.
  Face* Fitted(const wchar_t* family, int ascent, int descent, bool bold, bool italic);

  std::unique_ptr<Scratch> FScratch;
  std::vector<std::unique_ptr<Face>> FFaces;
  std::map<std::tuple<const wchar_t*, int, int, bool, bool>, Face*> FFitted;
};
