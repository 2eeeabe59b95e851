#pragma once

#include <string>

// Pictures and sounds report their last failure through one message.
void set_load_error(const std::string& message);
