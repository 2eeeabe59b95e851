// The keys the program asks for, by the codes key_hit takes and the back ends
// count presses of.
#pragma once

constexpr int KEY_ESCAPE = 27;
