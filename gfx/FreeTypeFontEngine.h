#pragma once
#include <climits>
#include <map>
#include <memory>
#include <string>

#include "gfx/FontEngine.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// A FreeType face at one pixel size. Synthesised bold is the classic one: each glyph drawn twice,
// one pixel apart, and its advance one pixel wider.
class FreeTypeFontFace final : public FontFace {
 public:
  FreeTypeFontFace(FT_FaceRec_* face, int ascent, int height, bool syntheticBold);
  ~FreeTypeFontFace() override;

  std::string Family() const override;
  std::string StyleName() const;
  bool SyntheticBold() const { return FSyntheticBold; }

 private:
  std::optional<int> Render(char32_t c) override;

  FT_FaceRec_* FFace;
  bool FSyntheticBold;
  bool FUnicode = false;  // the face maps Unicode; otherwise its codes are Windows-1252 bytes
};

// Where the faces named in form definitions live; tests point these elsewhere.
struct FontPlaces {
  std::string wineFonts = "/usr/share/wine/fonts";
  std::string liberation = "/usr/share/fonts/truetype/liberation";
  bool fontconfig = true;
};

// "MS Sans Serif" is the Windows bitmap face from fonts-wine, "Arial" is Liberation Sans; any
// other name, or a file that will not load, goes to fontconfig's best match, then to "sans-serif".
class FreeTypeFontEngine final : public FontEngine {
 public:
  explicit FreeTypeFontEngine(FontPlaces places = {});
  ~FreeTypeFontEngine() override;

 private:
  FontFace* Resolve(const std::string& name, int height, bool bold, bool italic) override;
  FontFace* Open(const std::string& path, int faceIndex, int height, bool bold);
  FontFace* OpenStrike(const std::string& path, int height, bool bold);
  // The face and strike of a bitmap font file nearest a height; face -1 when there is none.
  struct StrikeChoice {
    int face = -1;
    int strike = 0;
    int cell = INT_MAX;
  };
  StrikeChoice ChooseStrike(const std::string& path, int height);
  FontFace* Match(const std::string& family, int height, bool bold, bool italic);

  FontPlaces FPlaces;
  FT_LibraryRec_* FLibrary = nullptr;
  std::map<std::string, std::unique_ptr<FreeTypeFontFace>> FFaces;  // by file, face index, size, bold
  std::map<std::string, StrikeChoice> FStrikes;                      // by file and height
};
