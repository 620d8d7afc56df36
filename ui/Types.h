/*
 * Gives the controls a common root class, which event handlers receive as Sender, and byte-sized
 * enums for alignment, bevels and borders.
 */
#pragma once
#include <cstdint>
#include <functional>

class TObject {
 public:
  /* Virtual, so deleting through a TObject pointer runs the derived destructor. */
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle : std::uint8_t { bsNone, bsSingle };
