// The screen every scene is drawn for, in pixels: the display the demo opens,
// the full pictures, the renderer's frames.
#pragma once

constexpr int SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480;
