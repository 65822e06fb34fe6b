#pragma once

// For tests that guard against a bomb or a hang: runs a piece of work in a forked child under
// resource limits and tells whether it ended well. A guard, not a measure of speed.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Runs `body` in a forked child whose address space may grow by at most `extraBytes` beyond the
// caller's (no memory limit under AddressSanitizer, whose shadow memory defeats it) and, when
// `cpuSeconds` is not 0, with at most that much processor time. True when `body` returned true.
bool RunsInLimitedChild(std::size_t extraBytes, unsigned cpuSeconds, const std::function<bool()>& body);

// Runs the program `argv[0]` (a path) with `argv` in a child whose whole address space may be at
// most `addressSpaceBytes`, with `environment` ("NAME=value") added to this process's. True when
// it exited with 0; otherwise `outcome` (may be NULL) tells how it ended ("exit 1", "signal 11").
bool RunsProgramUnderAddressLimit(std::size_t addressSpaceBytes, const std::vector<std::string>& argv,
                                  const std::vector<std::string>& environment = {},
                                  std::string* outcome = nullptr);
