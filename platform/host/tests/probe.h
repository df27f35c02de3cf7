#pragma once
// The host's test modules, built beside the tests.

#include <filesystem>

namespace hosttest {

inline const std::filesystem::path kModules = std::filesystem::path(DORVANE_BINARY_DIR) / "testmodules";
// A module that reports what the host sent it and can be told to misbehave.
inline const std::filesystem::path kProbe = kModules / "hosttest_probe.so";

}  // namespace hosttest
