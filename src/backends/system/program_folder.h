#pragma once

// Makes the folder holding the running executable the current directory, so
// data/ is found wherever the program was started from.
void enter_program_folder();
