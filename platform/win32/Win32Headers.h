#pragma once
// windows.h as the files here include it. The program's own headers give some of its names their
// own meaning: RGB, GetRValue, GetGValue, GetBValue, GetSysColor and COLOR_ constants (gfx/Color.h),
// ANSI_CHARSET and DEFAULT_CHARSET (gfx/TFont.h), TCanvas::TextOut. So those headers come first,
// windows.h's GetSysColor comes in under another name, and the clashing macros are dropped: after
// this header the program's names hold, in any order of includes. Where GDI's own is meant, use
// its explicit name (TextOutA). NOMINMAX keeps std::min and std::max usable.
#include "gfx/Color.h"
#include "gfx/TFont.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define GetSysColor WindowsGetSysColor
#include <windows.h>
#undef GetSysColor

#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue
#undef COLOR_WINDOW
#undef COLOR_WINDOWTEXT
#undef COLOR_BTNFACE
#undef COLOR_BTNSHADOW
#undef COLOR_GRAYTEXT
#undef COLOR_BTNTEXT
#undef COLOR_BTNHIGHLIGHT
#undef COLOR_3DDKSHADOW
#undef COLOR_3DLIGHT
#undef COLOR_HIGHLIGHT
#undef COLOR_HIGHLIGHTTEXT
#undef COLOR_SCROLLBAR
#undef ANSI_CHARSET
#undef DEFAULT_CHARSET
#undef TextOut
