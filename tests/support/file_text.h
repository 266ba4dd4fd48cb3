// A whole file read as bytes, for tests that compare or edit what a program wrote.
#pragma once

#include <filesystem>
#include <string>

namespace th::test {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace th::test
