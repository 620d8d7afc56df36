#pragma once
#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"

// Runs quenlow-render as a user does, in a fresh folder per test that is removed afterwards;
// pictures go to its subfolder out/, which a refused command must leave empty.
class RenderToolTest : public testing::Test {
 protected:
  struct Result {
    int status = -1;
    std::string out;
    std::string err;
  };

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlow-render-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::create_directory(dir / "out");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Out(const std::string& name) const { return (dir / "out" / name).string(); }

  // The shell command that runs quenlow-render with `args`.
  static std::string CommandLine(const std::vector<std::string>& args) {
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "literal" + std::string.
    std::string command = Quoted(QUENLOW_BINARY_DIR "/quenlow-render");
    for (const std::string& a : args) command.append(" ").append(Quoted(a));
    return command;
  }

  Result Run(const std::vector<std::string>& args) const {
    std::string command = CommandLine(args);
    command.append(" >").append(Quoted((dir / "stdout").string()));
    command.append(" 2>").append(Quoted((dir / "stderr").string()));
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "stdout"), Slurp(dir / "stderr")};
  }

  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir;
};
