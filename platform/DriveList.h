#pragma once
#include <memory>

#include "survey/DriveSpace.h"
#include "ui/DriveSource.h"

// The system's drives. One object answers both the survey's space queries and the drive view's
// list, so that the letter a drive panel shows and the entry its combo box selects agree.
class DriveList : public DriveSpace, public DriveSource {};

// The drives of the system this program runs on.
std::unique_ptr<DriveList> OpenDriveList();
