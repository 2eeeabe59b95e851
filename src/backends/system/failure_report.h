#pragma once

#include <string>

// Reports a failure that ends the program: one line on standard error and, where
// a program usually has no console to show it (Windows), a message box too.
void report_failure(const std::string& line);
