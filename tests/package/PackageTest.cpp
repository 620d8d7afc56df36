/*
 * Installs and packages the built tree, then checks what comes out: the files and their places,
 * the icons, the desktop entry, the package's fields and dependencies, and its documents.
 * InstalledFiles is the one list that both the installed prefix and the .deb are compared with.
 * The Package fixture gives each test a temporary folder, where BuildDeb puts the .deb it makes
 * with cpack. The last test instead installs on the running system, so it needs root and compares
 * snapshots taken before and after. The work is done by running outside tools such as cmake, dpkg
 * and lintian and reading their output.
 */
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CheckerRemarks.h"
#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

// Used both for the list of installed files and for checking each icon's real dimensions.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The files an install puts under its prefix, which the package holds under /usr; nothing else,
// so no test or benchmark program.
std::vector<std::string> InstalledFiles() {
  std::vector<std::string> files = {
      "bin/quenlow",
      "bin/quenlow-render",
      "share/applications/quenlow.desktop",
      "share/doc/quenlow/changelog.gz",
      "share/doc/quenlow/copyright",
      "share/man/man1/quenlow.1.gz",
      "share/man/man1/quenlow-render.1.gz",
      "share/metainfo/io.github.quenlow.Quenlow.metainfo.xml",
  };
  for (int size : kIconSizes) {
    const std::string side = std::to_string(size);
    files.push_back("share/icons/hicolor/" + side + "x" + side + "/apps/quenlow.png");
  }
  // The lists are compared element by element, so this one is sorted the same way as those from
  // FilesUnder and FilesInDeb.
  std::sort(files.begin(), files.end());
  return files;
}

// A file that cannot be opened gives an empty string, so it shows up as a failed comparison in the
// caller.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of `key=` in a desktop entry.
std::string EntryValue(const std::string& entry, const std::string& key) {
  // The newline in front ties the key to the start of a line, so "Exec" does not match inside
  // "TryExec=".
  const std::size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  // Skips the newline, the key and the "=": for "Exec" that is 6 characters.
  const std::size_t start = at + key.size() + 2;
  // If the value ends the file without a newline, find gives npos and the length is merely too
  // large, which substr cuts to what is there.
  return entry.substr(start, entry.find('\n', start) - start);
}

// What a PNG file's header says: its size and colour type (6: RGB with alpha).
struct PngHeader {
  unsigned width = 0;
  unsigned height = 0;
  // No PNG has colour type -1, so the header returned for an unreadable file never equals an
  // expected one.
  int colorType = -1;
  bool operator==(const PngHeader&) const = default;
};

PngHeader ReadPngHeader(const fs::path& path) {
  // The signature takes bytes 0 to 7, the chunk length 8 to 11 and "IHDR" 12 to 15. Width follows
  // at 16, height at 20, bit depth at 24 and colour type at 25, which makes 26 bytes.
  const std::string bytes = Slurp(path).substr(0, 26);
  if (bytes.size() < 26 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {};
  // PNG numbers are big-endian: the bytes 00 00 01 00 give 256. The cast keeps a byte of 0x80 or
  // more from being sign-extended into the higher bits.
  const auto u32 = [&bytes](std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {u32(16), u32(20), static_cast<unsigned char>(bytes[25])};
}

// What a command prints, as one line without its end.
std::string OutputLine(const std::string& command) {
  // The exit status is not looked at; a failed command shows by its output not matching what the
  // caller expects.
  std::string line = RunCommand(command).output;
  line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
  return line;
}

std::string Architecture() { return OutputLine("dpkg --print-architecture"); }

// Every regular file under root, relative to it, sorted.
std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  // Directories are walked but not listed, so only the files in them count.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(root).string());
  std::sort(files.begin(), files.end());
  return files;
}

class Package : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string of its own.
    std::string pattern = (fs::temp_directory_path() / "quenlow-package-XXXXXX").string();
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // dir.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The Debian package, made in this test's folder; empty when it could not be made.
  fs::path BuildDeb() {
    const CommandResult pack = RunCommand("cpack -G DEB --config " + Quoted(QUENLOW_BINARY_DIR "/CPackConfig.cmake") +
                                          " -B " + Quoted(dir.string()));
    const fs::path deb = dir / ("quenlow_" QUENLOW_VERSION "_" + Architecture() + ".deb");
    // ASSERT macros cannot be used in a function that returns a value. These checks only record
    // the failure, and callers must stop on an empty path themselves.
    EXPECT_EQ(pack.status, 0) << pack.output;
    EXPECT_TRUE(fs::exists(deb)) << pack.output;
    return pack.status == 0 && fs::exists(deb) ? deb : fs::path();
  }

  fs::path dir;
};

TEST_F(Package, InstallPutsEachFileWhereTheDesktopLooksForIt) {
  const fs::path prefix = dir / "usr";
  const CommandResult install =
      RunCommand("cmake --install " + Quoted(QUENLOW_BINARY_DIR) + " --prefix " + Quoted(prefix.string()));
  // Fatal, because the checks that follow read the installed files.
  ASSERT_EQ(install.status, 0) << install.output;
  ASSERT_EQ(FilesUnder(prefix), InstalledFiles());

  // The file list says nothing about modes, so the execute permission is checked separately.
  for (const char* program : {"bin/quenlow", "bin/quenlow-render"})
    EXPECT_EQ(::access((prefix / program).c_str(), X_OK), 0) << program;
  for (int size : kIconSizes) {
    const std::string side = std::to_string(size);
    EXPECT_EQ(ReadPngHeader(prefix / "share/icons/hicolor" / (side + "x" + side) / "apps/quenlow.png"),
              (PngHeader{unsigned(size), unsigned(size), 6}))
        << side << " px, with alpha";
  }

  // The menu entry starts the installed program and shows the installed icon; the metainfo
  // names that entry, and its newest release is this build's version.
  const std::string entry = Slurp(prefix / "share/applications/quenlow.desktop");
  const std::string exec = EntryValue(entry, "Exec");
  const std::string icon = EntryValue(entry, "Icon");
  // Exec must be the bare program name, since the whole value is taken as a file name. A missing
  // key gives "", which leaves the bin folder itself and fails as no regular file.
  EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / exec)) << "Exec=" << exec;
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/48x48/apps" / (icon + ".png"))) << "Icon=" << icon;
  const std::string metainfo = Slurp(prefix / "share/metainfo/io.github.quenlow.Quenlow.metainfo.xml");
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">quenlow.desktop</launchable>"), std::string::npos);
  // The trailing space keeps "<releases>" from matching. The first release element is taken as the
  // newest, and its text up to ">" holds the attributes.
  const std::size_t release = metainfo.find("<release ");
  ASSERT_NE(release, std::string::npos);
  const std::string newest = metainfo.substr(release, metainfo.find('>', release) - release);
  EXPECT_NE(newest.find(" version=\"" QUENLOW_VERSION "\""), std::string::npos) << newest;
}

// The regular files a .deb holds, relative to /usr, sorted.
std::vector<std::string> FilesInDeb(const fs::path& deb) {
  std::vector<std::string> files;
  std::istringstream lines(RunCommand("dpkg-deb --contents " + Quoted(deb.string())).output);
  for (std::string line; std::getline(lines, line);) {
    // -rwxr-xr-x root/root 1234 2026-01-01 00:00 ./usr/bin/quenlow
    const std::size_t path = line.find(" ./usr/");
    // A leading "-" marks a regular file, so directories ("d") and links ("l") are passed over.
    // The 7 characters skipped are the space and "./usr/", which leaves "bin/quenlow" from the
    // line above.
    if (line.starts_with("-") && path != std::string::npos) files.push_back(line.substr(path + 7));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The package names in a Depends field, without their versions.
std::set<std::string> DependsNames(const std::string& field) {
  std::set<std::string> names;
  std::istringstream items(field);
  for (std::string item; std::getline(items, item, ',');) {
    // The first word of each item is the name: "libc6 (>= 2.34), libx11-6" gives libc6 and
    // libx11-6. The set drops repeats and makes the order irrelevant.
    std::istringstream words(item);
    std::string name;
    if (words >> name) names.insert(name);
  }
  return names;
}

// The library packages dpkg-shlibdeps finds the programs under root need, as it would tell a
// Debian package build.
std::set<std::string> SharedLibraryPackages(const fs::path& root) {
  // dpkg-shlibdeps wants a debian/control in the folder it runs in, so a minimal one is written
  // into the unpacked tree. The temporary stream closes at the end of its statement, before the
  // command reads the file.
  fs::create_directories(root / "debian");
  std::ofstream(root / "debian/control") << "Source: quenlow\n\nPackage: quenlow\nArchitecture: any\n";
  // With -O the result goes to standard output instead of a substvars file; each -e names a
  // program to examine.
  const CommandResult r = RunCommand("cd " + Quoted(root.string()) +
                                     " && dpkg-shlibdeps -O -e usr/bin/quenlow -e usr/bin/quenlow-render 2>/dev/null");
  const std::size_t at = r.output.find("shlibs:Depends=");
  // Failure gives an empty set, which the caller notices by the absence of libc6.
  if (r.status != 0 || at == std::string::npos) return {};
  const std::size_t start = at + std::string("shlibs:Depends=").size();
  return DependsNames(r.output.substr(start, r.output.find('\n', start) - start));
}

std::string Gunzip(const fs::path& path) { return RunCommand("gzip -dc " + Quoted(path.string())).output; }

TEST_F(Package, DebHoldsTheInstallAndDependsOnTheLibrariesAndFaces) {
  const fs::path deb = BuildDeb();
  ASSERT_FALSE(deb.empty());

  EXPECT_EQ(FilesInDeb(deb), InstalledFiles());
  // Asked for a single field, dpkg-deb prints its value without the field name.
  const auto field = [&deb](const std::string& name) {
    return OutputLine("dpkg-deb --field " + Quoted(deb.string()) + " " + name);
  };
  EXPECT_EQ(field("Package"), "quenlow");
  EXPECT_EQ(field("Version"), QUENLOW_VERSION);

  // The faces, libdbus and the Wayland libraries (opened at run time, so dpkg-shlibdeps cannot see
  // them) by name, and the
  // libraries the packaged programs need, whatever this release calls their packages
  // (libpng16-16 on Debian 12, libpng16-16t64 on 13).
  const fs::path root = dir / "root";
  const CommandResult unpack = RunCommand("dpkg-deb --extract " + Quoted(deb.string()) + " " + Quoted(root.string()));
  ASSERT_EQ(unpack.status, 0) << unpack.output;
  std::set<std::string> expected = SharedLibraryPackages(root);
  // Guards against an empty or partial answer, which would make the expected set below too small.
  EXPECT_TRUE(expected.count("libc6") && expected.count("libx11-6")) << "dpkg-shlibdeps found too little";
  const std::set<std::string> opened{"libdbus-1-3", "libwayland-client0", "libwayland-cursor0", "libxkbcommon0",
                                     "libdecor-0-0"};
  // Checked before the names are merged, because afterwards a linked library could not be told
  // from one opened at run time.
  for (const std::string& library : opened) EXPECT_FALSE(expected.count(library)) << "the program links " << library;
  expected.insert(opened.begin(), opened.end());
  expected.insert({"fonts-wine", "fonts-liberation"});
  // The sets must be equal, so a superfluous dependency fails as much as a missing one.
  EXPECT_EQ(DependsNames(field("Depends")), expected) << field("Depends");

  // The licence as Debian's machine-readable copyright file, and the changelog in Debian's form.
  const std::string copyright = Slurp(root / "usr/share/doc/quenlow/copyright");
  const std::string license = Slurp(QUENLOW_SOURCE_DIR "/LICENSE");
  EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright;
  EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 The Quenlow authors\nLicense: Expat\n"), std::string::npos)
      << copyright;
  EXPECT_NE(license.find("Copyright (c) 2026 The Quenlow authors\n"), std::string::npos);
  // In this format the licence text is indented by one space and a blank line is written as " .",
  // which is why the phrases begin that way.
  for (const char* words : {" Permission is hereby granted, free of charge,", "\n .\n THE SOFTWARE IS PROVIDED"})
    EXPECT_NE(copyright.find(words), std::string::npos) << words;
  const std::string changelog = Gunzip(root / "usr/share/doc/quenlow/changelog.gz");
  EXPECT_TRUE(changelog.starts_with("quenlow (" QUENLOW_VERSION ") unstable; urgency=medium\n\n  * ")) << changelog;
  EXPECT_NE(changelog.find("  * The first release.\n"), std::string::npos) << changelog;
  EXPECT_NE(Slurp(QUENLOW_SOURCE_DIR "/CHANGELOG.md").find("## " QUENLOW_VERSION " ("), std::string::npos)
      << "CHANGELOG.md has no entry for this version";
  // The packed manual page must unpack to exactly the source text.
  EXPECT_EQ(Gunzip(root / "usr/share/man/man1/quenlow.1.gz"), Slurp(QUENLOW_SOURCE_DIR "/data/quenlow.1"));
}

// Debian's own checker, at its most demanding, finds no error and nothing to warn of; its
// informational remarks are reported.
TEST_F(Package, LintianFindsNoErrorNorWarningInTheDeb) {
  const fs::path deb = BuildDeb();
  ASSERT_FALSE(deb.empty());
  const CommandResult lintian = RunCommand("lintian -EvIL +pedantic " + Quoted(deb.string()));
  // Remarks are sorted by lintian's severity letters: errors and warnings fail the test, while
  // informational, pedantic and experimental ones are only told.
  const std::vector<std::string> faults = Remarks(lintian.output, "EW");
  const std::vector<std::string> remarks = Remarks(lintian.output, "IPX");
  std::string told;
  for (const std::string& r : remarks) told += (told.empty() ? "" : "; ") + r;
  // Goes into the test report as a property, so the remarks can be read there even when the test
  // passes.
  RecordProperty("lintian", told.empty() ? "no remarks" : told);
  if (!remarks.empty()) std::printf("lintian says: %s\n", told.c_str());
  EXPECT_EQ(faults, std::vector<std::string>{}) << lintian.output;
  EXPECT_EQ(lintian.status, 0) << lintian.output;
}

// The names below the places a package may write to, sorted: what a removal must restore.
std::vector<std::string> SystemSnapshot() {
  std::vector<std::string> names;
  for (const char* root : {"/usr/bin", "/usr/share/applications", "/usr/share/man/man1", "/usr/share/metainfo",
                           "/usr/share/icons", "/usr/share/doc", "/etc"}) {
    // With an error code a missing or unreadable folder ends the walk of that root instead of
    // throwing, and the next root follows.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      names.push_back(it->path().string());
  }
  // dpkg keeps its records of a package here under the package's name, so only the entries
  // starting with "quenlow." are taken.
  for (const auto& entry : fs::directory_iterator("/var/lib/dpkg/info"))
    if (entry.path().filename().string().starts_with("quenlow.")) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool PackageKnown() {
  // The quotes keep the shell from expanding ${...}. dpkg-query fails for a package it has never
  // heard of. One that was removed but not purged has the status "config-files" and so still
  // counts as known.
  const CommandResult r = RunCommand("dpkg-query --show --showformat='${db:Status-Status}' quenlow");
  return r.status == 0 && r.output != "not-installed";
}

TEST_F(Package, InstallsWithDpkgAndLeavesNothingBehindWhenPurged) {
  // Both skips come before anything on the system is changed.
  if (::geteuid() != 0) GTEST_SKIP() << "installing a package with dpkg needs root";
  if (PackageKnown()) GTEST_SKIP() << "a quenlow package is on this system already; this test would remove it";

  // This builds the project's own package target, so the .deb lands in the build folder and not in
  // the test's temporary one.
  const CommandResult build = RunCommand("cmake --build " + Quoted(QUENLOW_BINARY_DIR) + " --target package");
  ASSERT_EQ(build.status, 0) << build.output;
  const std::string deb = QUENLOW_BINARY_DIR "/quenlow_" QUENLOW_VERSION "_" + Architecture() + ".deb";
  ASSERT_TRUE(fs::exists(deb)) << build.output;

  // Must be taken before dpkg runs, as it is the state the purge is measured against.
  const std::vector<std::string> before = SystemSnapshot();
  const CommandResult install = RunCommand("dpkg --install " + Quoted(deb));
  // Asked apart from the exit status, because a failed install can still leave the package partly
  // in place, and then it must be purged too.
  const bool installed = PackageKnown();
  EXPECT_EQ(install.status, 0) << install.output;
  // The checks from here to the purge are EXPECTs: a fatal one would leave the test early with the
  // package still installed.
  if (install.status == 0) {
    EXPECT_EQ(::access("/usr/bin/quenlow", X_OK), 0);
    EXPECT_EQ(::access("/usr/bin/quenlow-render", X_OK), 0);
    const CommandResult version = RunCommand("/usr/bin/quenlow --version");
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_EQ(version.output, "quenlow " QUENLOW_VERSION "\n");
    for (const char* page : {"quenlow", "quenlow-render"}) {
      const CommandResult where = RunCommand(std::string("man --where ") + page);
      // man itself must find the page on its search path, which a look at the file alone would not
      // show.
      EXPECT_EQ(where.output, "/usr/share/man/man1/" + std::string(page) + ".1.gz\n") << page;
    }
    EXPECT_TRUE(fs::is_regular_file("/usr/share/applications/quenlow.desktop"));
  }
  if (installed) {
    const CommandResult purge = RunCommand("dpkg --purge quenlow");
    EXPECT_EQ(purge.status, 0) << purge.output;
  }
  EXPECT_FALSE(PackageKnown());
  const std::vector<std::string> after = SystemSnapshot();
  std::vector<std::string> leftBehind, lost;
  // set_difference needs sorted input, which SystemSnapshot provides. Names only in after were
  // left behind; names only in before were removed though they were not the package's.
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(leftBehind));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
  EXPECT_EQ(leftBehind, std::vector<std::string>{});
  EXPECT_EQ(lost, std::vector<std::string>{});
}

}  // namespace
