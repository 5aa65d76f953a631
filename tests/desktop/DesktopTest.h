#pragma once

#include <string>

// Empty when the tests' own desktop (Xvfb with openbox) runs; otherwise why it does not.
const std::string& DesktopMissing();
