// The virtual screen, for the app's playback controls.
#pragma once

// Shows the last presented frame again (a paused run).
void present_again();
// Puts the virtual screen back to black, as a fresh display has it; the
// layer's clear colour stays what it was.
void blacken_screen();
