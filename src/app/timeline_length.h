// How long the timeline runs: from the music's start to the closing loop's end.
#pragma once

#include <cstdint>

int32_t timeline_length_ms();
