// For tests: the window back end told its display refreshes at `hz` (the
// suite's X server reports no rate at all). Takes effect at the next open; 0
// goes back to the display's own rate.
#pragma once

void window_assume_refresh(double hz);
