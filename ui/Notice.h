#pragma once
#include <string>
#include <utility>
#include <vector>

// Something to tell the user outside the window, such as a drive that is almost full.
struct TNotice {
  // Note: the program's own notice box alone (a bad line in the settings file); Warning and
  // Urgent go to the desktop's notifications first.
  enum class Level { Note, Warning, Urgent };
  std::string key;    // what it is about (one per drive): a newer notice with the same key replaces the last
  std::string title;  // "Drive D: is almost full"
  std::string text;   // the drive as its view names it, and its figures
  Level level = Level::Warning;
  // The drive's folder, where the notice offers a way to it (its mount point on Linux, "E:" on
  // Windows); empty otherwise.
  std::string place = {};
  bool local = false;  // on a disk of this computer, not a network share
  // What the program's own box offers beside OK: an action's name and its button's caption each.
  std::vector<std::pair<std::string, std::string>> actions = {};
};
