// Runs the library's command-line entry: dtrovfront_run NAME FGD COR STRUCTURE SELFGD SELCOR
// PARAM LOG PRELOG, NAME one of CifIn, ResIn and DoSymMap.
#include <string>

#include "fragment/qt/dtrovfront.h"

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    test(nullptr, nullptr, line.data(), 0);
    return 0;
}
