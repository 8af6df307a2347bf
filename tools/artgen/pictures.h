#pragma once
#include "canvas.h"

namespace artgen {

// Each picture is drawn from scratch on every run; the same program always draws the
// same pixels.
Picture makeBackground();    // 640x480, indices 0..47
Picture makePartyScreen();   // picture0: 288x216, the big screen at the party
Picture makeRasterMonitor(); // picture1: 100x100, the channel's monitor
Picture makeCoffeeMug();     // picture2: 70x84, indices 0..15
Picture makeCover();         // picture3: 320x256, the cover

}  // namespace artgen
