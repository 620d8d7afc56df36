/*
 * Finds an installed disk usage analyzer and starts programs on a folder. DiskUsageAnalyzer looks
 * through the data directories for a few known desktop files, has ExecLine turn the Exec value
 * into an argument vector, and takes the first whose program OnPath finds. StartProgram spawns
 * such a vector in a session of its own. The folder is put in only after the Exec value has been
 * split, so blanks, quotes and percent signs in its name stay within one argument.
 */
#include "platform/linux/DriveOpeners.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// A file that cannot be opened reads as empty text, in which ExecLine finds no Exec key.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words of an Exec value: blanks separate them; a double-quoted word keeps its blanks, with
// \", \`, \$ and \\ standing for the character. Nothing where a quote is not closed.
std::optional<std::vector<std::string>> SplitExec(std::string_view value) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') {
      // Set by the quote itself, so that "" counts as a word though it adds no character. A quote
      // may also open inside a word: a"b c"d gives ab cd.
      inWord = true;
      for (++i;; ++i) {
        if (i >= value.size()) return std::nullopt;
        if (value[i] == '"') break;
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        word += value[i];
      }
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      // The string may just have been moved from, which leaves its content unspecified; the next
      // word must start empty.
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

// A name with a slash is tested as a path and not searched for, as posix_spawnp treats it too.
bool OnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// In order of precedence, the user's directory before the system's, since DiskUsageAnalyzer stops
// at the first match. Relative values are ignored.
std::vector<std::string> DataDirs() {
  std::vector<std::string> dirs;
  const char* home = std::getenv("XDG_DATA_HOME");
  const char* user = std::getenv("HOME");
  if (home && home[0] == '/')
    dirs.emplace_back(home);
  else if (user && user[0] == '/')
    dirs.push_back(std::string(user) + "/.local/share");
  const char* system = std::getenv("XDG_DATA_DIRS");
  std::istringstream list(system && system[0] ? system : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
  return dirs;
}

}  // namespace

std::string FileUri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    // Unsigned, since a negative char would index before kHex. An é in UTF-8 is the bytes C3 A9
    // and becomes %C3%A9.
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == '/') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[u >> 4];
      uri += kHex[u & 15];
    }
  }
  return uri;
}

bool StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // These pointers borrow from argv and environment, which need to live only until the spawn call
  // returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e) env.push_back(*e);
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // In a new session the program has no tie to the caller's terminal, so a Ctrl+C or hang-up there
  // does not reach it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return false;
  // Reaped on a thread of its own: the program may run for as long as the user likes.
  std::thread([pid] {
    // Without this wait the ended program would stay a zombie for as long as this process runs.
    // The pid is captured by value because the thread outlives the call.
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

std::optional<std::vector<std::string>> ExecLine(std::string_view desktopFile, const std::string& folder) {
  bool inEntry = false;
  std::optional<std::string_view> exec;
  while (!desktopFile.empty()) {
    const std::size_t end = desktopFile.find('\n');
    std::string_view line = desktopFile.substr(0, end);
    desktopFile.remove_prefix(end == std::string_view::npos ? desktopFile.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with('[')) {
      // Other groups, such as those for desktop actions, may have Exec keys of their own, which
      // must not be taken.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (inEntry && line.starts_with("Exec")) {
      std::string_view rest = line.substr(4);
      while (rest.starts_with(' ')) rest.remove_prefix(1);
      // A longer key passes the test above too: ExecX=a leaves X=a here and is skipped.
      if (!rest.starts_with('=')) continue;
      rest.remove_prefix(1);
      while (rest.starts_with(' ')) rest.remove_prefix(1);
      exec = rest;
    }
  }
  if (!exec) return std::nullopt;
  const std::optional<std::vector<std::string>> words = SplitExec(*exec);
  if (!words || words->empty()) return std::nullopt;
  std::vector<std::string> argv;
  bool taken = false;
  for (const std::string& word : *words) {
    if (word == "%f" || word == "%F" || word == "%u" || word == "%U") {
      argv.push_back(word[1] == 'f' || word[1] == 'F' ? folder : FileUri(folder));
      taken = true;
      continue;
    }
    // Codes within a word are resolved here: --name=%c becomes --name= and 50%% becomes 50%. A
    // single % at the end of a word stays as it is.
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word[i] != '%' || i + 1 >= word.size()) {
        out += word[i];
        continue;
      }
      if (word[++i] == '%') out += '%';  // any other code stands for nothing here
    }
    // A word that was only a code, such as %i, vanishes instead of reaching the program as an
    // empty argument.
    if (!out.empty()) argv.push_back(std::move(out));
  }
  if (argv.empty()) return std::nullopt;
  if (!taken) argv.push_back(folder);
  return argv;
}

std::optional<std::vector<std::string>> DiskUsageAnalyzer(const std::string& folder) {
  static constexpr const char* kAnalyzers[] = {"org.gnome.baobab.desktop", "org.kde.filelight.desktop",
                                               "qdirstat.desktop", "com.github.shundhammer.qdirstat.desktop"};
  const std::vector<std::string> dirs = DataDirs();
  for (const char* name : kAnalyzers) {
    for (const std::string& dir : dirs) {
      const std::string path = dir + "/applications/" + name;
      if (::access(path.c_str(), R_OK) != 0) continue;
      const std::optional<std::vector<std::string>> argv = ExecLine(ReadFile(path), folder);
      // A desktop file can outlast its program, so the program is checked as well; if it is
      // missing, the next analyzer gets its turn.
      if (argv && OnPath(argv->front())) return argv;
      break;  // the first one found of that name is the one the desktop uses
    }
  }
  return std::nullopt;
}
