// The picture named after a data file: three characters cut whatever the extension's length.
#include <gtest/gtest.h>

#include "app/results/core/sample_commands.h"

using namespace trov::app;

TEST(SamplePicture, TheLastThreeCharactersBecomeJpg) {
    struct Case {
        const char* dataFile;
        const char* picture;
    };
    const Case cases[] = {
        {"s1.raw", "s1.jpg"},         {"/data/pxrd/abc.RAW", "abc.jpg"}, {"C:\\runs\\well12.raw", "well12.jpg"},
        {"short.xy", "shortjpg"},     {"scan.xrdml", "scan.xrjpg"},      {"abc", "jpg"},
        {"ab", ""},                   {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SamplePictureName(c.dataFile), c.picture) << c.dataFile;
}
