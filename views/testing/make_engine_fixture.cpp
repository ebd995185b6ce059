// Makes the kept result folder of the window tests (run by CTest before them).
#include <cstdio>

#include "views/testing/engine_fixture.h"

int main() {
    const auto folder = trov::views::testing::EngineFixtureFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "the cluster program made no result folder\n");
        return 1;
    }
    std::printf("%s\n", folder.c_str());
    return 0;
}
