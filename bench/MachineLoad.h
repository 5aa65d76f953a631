#pragma once

#include <string>

namespace bench {

// Printed beside a missed timing target: the machine's load average when it is above the
// number of processors (others' work then takes turns with the benchmark, and times grow);
// empty on a quiet machine, where a miss is the program's own.
std::string BusyMachineNote();

}  // namespace bench
