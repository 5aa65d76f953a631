#pragma once

#include <string>
#include <string_view>

// The application title of an executable: its file name cut before the first ".", every
// character after the first in lower case ("TARNWICK.EXE" gives "Tarnwick").
std::string ApplicationTitleOf(std::string_view executablePath);

// The running executable's file name, fixed at the first call (start-up asks for it first);
// "Tarnwick" when the system cannot tell it.
const std::string& ExecutableFileName() noexcept;

// The running executable's title, fixed at the first call; never fails.
const std::string& ApplicationTitle() noexcept;
