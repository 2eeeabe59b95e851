// The browser's keys in the program's own codes (backends/common/transport_keys.h),
// read by keyCode as every engine reports it.
#pragma once

#include "backends/common/transport_keys.h"

// For a keyCode at the keypad's location or not: at the keypad a key is its
// digit whatever Num Lock says.
Key browser_key(int key_code, bool keypad);
// For the page: 0 not a viewer's key, 1 a key that acts once per press, 2 one
// that acts again while held.
int browser_viewer_key(int key_code, bool keypad);
