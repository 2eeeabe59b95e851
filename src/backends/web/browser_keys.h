// The browser's keys as the viewer's, from the key table the window uses too.
#pragma once

// For a browser's keyCode (at the keypad's location or not): 0 not a viewer's
// key, 1 a key that acts once per press, 2 one that acts again while held.
int browser_viewer_key(int key_code, bool keypad);
