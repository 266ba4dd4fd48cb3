/*
 * Copies a file through stream-buffer iterators in binary mode, so no whitespace is skipped.
 */
#include "support/file_text.h"

#include <fstream>
#include <iterator>

namespace th::test {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace th::test
