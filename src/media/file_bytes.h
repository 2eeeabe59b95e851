#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a whole file; false with the reason in `error`.
bool read_file_bytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
