#include "app/Startup.h"

// The one argument read is the catch log to open, as a file manager's "open with" passes it;
// no environment variable or settings file of its own is read.
int main(int argc, char** argv) {
  return RunTarnwick(argc, argv, {}, CommandLine::NamesACatchLog);
}
