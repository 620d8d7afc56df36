#pragma once
#include <cassert>
#include <iterator>
#include <string_view>

#include "survey/DriveSpace.h"

// The controls of one drive slot, by name. The form creates them under these names and the
// survey pass writes to them by these names, so both read this one table.
struct DriveSlotNames {
  std::string_view panel;
  std::string_view sizeLabel;
  std::string_view freeLabel;
  std::string_view gauge;
  std::string_view comboBox;
};

// Slot k (1 to 24) belongs to drive number k + 2: its controls carry the drive number, except
// the gauge, which carries the slot number.
inline constexpr DriveSlotNames kDriveSlots[] = {
    {"Drive3", "Size3", "Free3", "Gauge1", "DriveComboBox3"},
    {"Drive4", "Size4", "Free4", "Gauge2", "DriveComboBox4"},
    {"Drive5", "Size5", "Free5", "Gauge3", "DriveComboBox5"},
    {"Drive6", "Size6", "Free6", "Gauge4", "DriveComboBox6"},
    {"Drive7", "Size7", "Free7", "Gauge5", "DriveComboBox7"},
    {"Drive8", "Size8", "Free8", "Gauge6", "DriveComboBox8"},
    {"Drive9", "Size9", "Free9", "Gauge7", "DriveComboBox9"},
    {"Drive10", "Size10", "Free10", "Gauge8", "DriveComboBox10"},
    {"Drive11", "Size11", "Free11", "Gauge9", "DriveComboBox11"},
    {"Drive12", "Size12", "Free12", "Gauge10", "DriveComboBox12"},
    {"Drive13", "Size13", "Free13", "Gauge11", "DriveComboBox13"},
    {"Drive14", "Size14", "Free14", "Gauge12", "DriveComboBox14"},
    {"Drive15", "Size15", "Free15", "Gauge13", "DriveComboBox15"},
    {"Drive16", "Size16", "Free16", "Gauge14", "DriveComboBox16"},
    {"Drive17", "Size17", "Free17", "Gauge15", "DriveComboBox17"},
    {"Drive18", "Size18", "Free18", "Gauge16", "DriveComboBox18"},
    {"Drive19", "Size19", "Free19", "Gauge17", "DriveComboBox19"},
    {"Drive20", "Size20", "Free20", "Gauge18", "DriveComboBox20"},
    {"Drive21", "Size21", "Free21", "Gauge19", "DriveComboBox21"},
    {"Drive22", "Size22", "Free22", "Gauge20", "DriveComboBox22"},
    {"Drive23", "Size23", "Free23", "Gauge21", "DriveComboBox23"},
    {"Drive24", "Size24", "Free24", "Gauge22", "DriveComboBox24"},
    {"Drive25", "Size25", "Free25", "Gauge23", "DriveComboBox25"},
    {"Drive26", "Size26", "Free26", "Gauge24", "DriveComboBox26"},
};
static_assert(std::size(kDriveSlots) == kLastDrive - kFirstDrive + 1);

constexpr const DriveSlotNames& SlotNames(DriveNumber drive) {
  assert(drive >= kFirstDrive && drive <= kLastDrive && "the survey has slots for C to Z");
  return kDriveSlots[drive - kFirstDrive];
}
