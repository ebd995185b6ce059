#pragma once
// Stand-in for the result-window library's defaults until that library is built: it keeps
// what SetInitialParam1 is given, as every result window created later will copy it.

#include <cstdint>

namespace trov::app {

struct ResultWindowDefaults {
    float single1 = 0;
    float single2 = 0;
    std::int32_t whole1 = 0;
    std::int32_t whole2 = 0;
    std::int32_t largeFont = 0;  // 11 for true, -11 for false
    std::int32_t whole3 = 0;
    std::int32_t mode = 0;
};

void SetInitialParam1(float single1, float single2, std::int32_t whole1, std::int32_t whole2, bool largeFont,
                      std::int32_t whole3, std::int32_t mode);
ResultWindowDefaults CurrentResultWindowDefaults();

}  // namespace trov::app
