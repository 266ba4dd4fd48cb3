// Child for the ghost kill test: replaces TARGET with the bytes of SOURCE, atomically, again and
// again until it is killed.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/atomic_file.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET SOURCE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string content = bytes.str();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) {
        std::string why;
        if (!th::writeFileAtomically(argv[1], content, &why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
    }
}
