// Ctrl-C and termination requests, turned into a flag the render loop polls so
// that it can stop between frames and clean up.
#pragma once

void watch_for_interrupt();
bool interrupted();
