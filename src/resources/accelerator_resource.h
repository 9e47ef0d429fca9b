// The accelerator table "LUMOACC" as data: which key with which modifiers
// gives which command. The keys are named here without any window system;
// the frame maps them onto its toolkit's key codes.
#pragma once

#include <cstddef>

enum class AcceleratorKey { f1, f2, f3, f4, f5, f9, insert, del };

struct Accelerator {
  AcceleratorKey key;
  bool shift;
  bool control;
  int command;
};

const Accelerator* lumoAccelerators(std::size_t* count);
