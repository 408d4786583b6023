#pragma once
// A host object without a method the contract requires. The failed-assertion text goes to
// standard error as an assert would write it, but the process goes on: the operation that
// needed the method fails instead, and stopping the host for a bad argument would be a crash.
#include <source_location>

void reportBrokenContract(const char* expression,
                          std::source_location where = std::source_location::current());
