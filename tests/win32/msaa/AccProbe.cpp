// An MSAA client, as a screen reader is one: finds the window titled "Quenlow" from another process
// and writes what it reads of its client object, one line per object, depth first:
//   <depth> <role> <state, hex> <left> <top> <width> <height> |<name>|<value>|
// then, for each "x,y" on the command line (screen pixels), what accHitTest finds there:
//   hit <x> <y> <role> |<name>|
// and last the answers to calls a client gets wrong (a child out of range, a wrong VARIANT type):
//   bad <hex HRESULT> ...
// Exit status 0 when it could read the window, 1 when not (the reason on stderr).
// With --notice-box it reads the program's notice box instead, as the one line
//   box <role> |<name, a line break in it as \n>|
// and with --notification-area it writes what the system's notification area shows:
//   area <1 if it is on the screen, else 0>
//   balloon |<text, a line break in it as \n>|     for each balloon it shows, as WM_GETTEXT reads it
#include <windows.h>

#include <ole2.h>
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(BSTR text) {
  if (!text) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, int(SysStringLen(text)), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, int(SysStringLen(text)), out.data(), length, nullptr, nullptr);
  return out;
}

VARIANT Self() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

void Describe(IAccessible* a, int depth) {
  const VARIANT self = Self();
  BSTR name = nullptr, value = nullptr;
  VARIANT role, state;
  VariantInit(&role);
  VariantInit(&state);
  long left = 0, top = 0, width = 0, height = 0;
  a->get_accName(self, &name);
  a->get_accValue(self, &value);
  a->get_accRole(self, &role);
  a->get_accState(self, &state);
  a->accLocation(&left, &top, &width, &height, self);
  std::printf("%d %ld %lx %ld %ld %ld %ld |%s|%s|\n", depth, role.vt == VT_I4 ? role.lVal : -1L,
              state.vt == VT_I4 ? (unsigned long)state.lVal : 0UL, left, top, width, height, Utf8(name).c_str(),
              Utf8(value).c_str());
  SysFreeString(name);
  SysFreeString(value);

  long count = 0;
  if (FAILED(a->get_accChildCount(&count)) || count <= 0) return;
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long got = 0;
  // AccessibleChildren reads through the object's IEnumVARIANT.
  if (FAILED(AccessibleChildren(a, 0, count, children.data(), &got))) return;
  for (long i = 0; i < got; ++i) {
    if (children[i].vt == VT_DISPATCH && children[i].pdispVal) {
      IAccessible* child = nullptr;
      if (SUCCEEDED(children[i].pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child)))) {
        Describe(child, depth + 1);
        child->Release();
      }
    } else {
      std::printf("%d simple child %ld\n", depth + 1, children[i].vt == VT_I4 ? children[i].lVal : -1L);
    }
    VariantClear(&children[i]);
  }
}

void HitTest(IAccessible* root, long x, long y) {
  VARIANT hit;
  VariantInit(&hit);
  IAccessible* at = root;
  at->AddRef();
  // As a screen reader does: ask again of what was found until an object answers itself.
  for (int step = 0; step < 16 && SUCCEEDED(at->accHitTest(x, y, &hit)) && hit.vt == VT_DISPATCH; ++step) {
    IAccessible* next = nullptr;
    hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&next));
    VariantClear(&hit);
    if (!next) break;
    at->Release();
    at = next;
  }
  VariantClear(&hit);
  const VARIANT self = Self();
  BSTR name = nullptr;
  VARIANT role;
  VariantInit(&role);
  at->get_accName(self, &name);
  at->get_accRole(self, &role);
  std::printf("hit %ld %ld %ld |%s|\n", x, y, role.vt == VT_I4 ? role.lVal : -1L, Utf8(name).c_str());
  SysFreeString(name);
  at->Release();
}

void BadCalls(IAccessible* root) {
  long count = 0;
  root->get_accChildCount(&count);
  VARIANT past = Self(), text;
  past.lVal = count + 1;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"1");
  BSTR name = nullptr;
  IDispatch* child = nullptr;
  VARIANT role;
  VariantInit(&role);
  const HRESULT a = root->get_accName(past, &name);
  const HRESULT b = root->get_accChild(past, &child);
  const HRESULT c = root->get_accRole(text, &role);
  VARIANT unknown = Self();
  unknown.lVal = -1000000;
  const HRESULT d = root->get_accName(unknown, &name);
  std::printf("bad %lx %lx %lx %lx\n", (unsigned long)a, (unsigned long)b, (unsigned long)c, (unsigned long)d);
  VariantClear(&text);
}

}  // namespace

// Text on one line of the probe's output: a line break in it as \n.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
  return line;
}

std::string WindowText(HWND window) {
  wchar_t text[1024] = L"";
  SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  BSTR b = SysAllocString(text);
  std::string utf8 = Utf8(b);
  SysFreeString(b);
  return utf8;
}

// Wine's notification area is Shell_TrayWnd, shown only while it holds an icon; a balloon is a
// tooltip window of the shell's in balloon style.
int NotificationArea() {
  HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
  std::printf("area %d\n", tray && IsWindowVisible(tray) ? 1 : 0);
  for (HWND tip = nullptr; (tip = FindWindowExA(nullptr, tip, "tooltips_class32", nullptr));)
    if (IsWindowVisible(tip) && (GetWindowLongW(tip, GWL_STYLE) & 0x40 /* TTS_BALLOON */))
      std::printf("balloon |%s|\n", OneLine(WindowText(tip)).c_str());
  std::fflush(stdout);
  return 0;
}

int NoticeBox() {
  HWND box = FindWindowA("QuenlowNotice", nullptr);
  if (!box) {
    std::fprintf(stderr, "acc-probe: no notice box\n");
    return 1;
  }
  IAccessible* object = nullptr;
  const HRESULT h =
      AccessibleObjectFromWindow(box, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&object));
  if (FAILED(h) || !object) {
    std::fprintf(stderr, "acc-probe: AccessibleObjectFromWindow failed: %lx\n", (unsigned long)h);
    return 1;
  }
  const VARIANT self = Self();
  VARIANT role;
  VariantInit(&role);
  BSTR name = nullptr;
  object->get_accRole(self, &role);
  object->get_accName(self, &name);
  std::printf("box %ld |%s|\n", role.vt == VT_I4 ? role.lVal : -1L, OneLine(Utf8(name)).c_str());
  SysFreeString(name);
  object->Release();
  std::fflush(stdout);
  return 0;
}

int main(int argc, char** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (argc > 1 && std::string(argv[1]) == "--notification-area") return NotificationArea();
  if (argc > 1 && std::string(argv[1]) == "--notice-box") {
    const int status = NoticeBox();
    CoUninitialize();
    return status;
  }
  HWND window = FindWindowA(nullptr, "Quenlow");
  if (!window) {
    std::fprintf(stderr, "acc-probe: no window titled Quenlow\n");
    return 1;
  }
  IAccessible* root = nullptr;
  const HRESULT h =
      AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&root));
  if (FAILED(h) || !root) {
    std::fprintf(stderr, "acc-probe: AccessibleObjectFromWindow failed: %lx\n", (unsigned long)h);
    return 1;
  }
  Describe(root, 0);
  for (int i = 1; i < argc; ++i) {
    long x = 0, y = 0;
    if (std::sscanf(argv[i], "%ld,%ld", &x, &y) == 2) HitTest(root, x, y);
  }
  BadCalls(root);
  root->Release();
  std::fflush(stdout);
  CoUninitialize();
  return 0;
}
