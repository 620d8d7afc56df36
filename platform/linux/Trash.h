#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A drive's trash as the freedesktop.org trash layout has it. For the filesystem that holds
// the user's data home, $XDG_DATA_HOME/Trash; for any other, $topdir/.Trash/$uid (only where
// .Trash is a real directory with the sticky bit) and $topdir/.Trash-$uid (a real directory of the
// user's). None of them may be a symbolic link or lie on another filesystem: a stick is made by
// whoever made it, and nothing outside its trash is ever counted or removed.
struct TrashPlaces {
  std::string mountPoint;
  std::string dataHome;  // $XDG_DATA_HOME, or ~/.local/share
  uid_t uid = 0;
};

// The XDG data home: empty where neither it nor HOME is absolute.
std::string DataHome();

// Which trash folders the drive at `places.mountPoint` has, as paths (for telling the user).
std::vector<std::string> TrashFolders(const TrashPlaces& places);

struct TrashSize {
  std::int64_t bytes = 0;  // the room the entries take on the drive
  bool whole = true;       // false: the walk stopped at its deadline, and there is more
  bool holdsFiles = false; // some folder's files/ has an entry
};

// Walks the drive's trash until `deadline`: never through a symbolic link, never onto another
// filesystem.
TrashSize MeasureTrash(const TrashPlaces& places, std::chrono::steady_clock::time_point deadline);

struct TrashEmptied {
  std::int64_t bytes = 0;        // the room freed
  std::string firstFailure;      // the path of the first entry that could not be removed; empty if none
  std::string failureReason;     // its error
  int failures = 0;
};

// Removes every entry of each trash folder's files/ and info/, and its directorysizes, keeping the
// folders themselves. A symbolic link is removed as a link; a directory on another filesystem (a
// mount inside the trash) is left, and told as a failure. An entry that cannot be removed is told,
// and the rest is still removed.
TrashEmptied EmptyTrash(const TrashPlaces& places);

// "2,140 MB" ("more than 2,140 MB" where the walk did not finish), for the user.
std::string TrashAmountText(const TrashSize& size);
