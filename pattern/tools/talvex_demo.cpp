// Builds a small pattern through the library's exports, saves it as a pattern file, reads it
// back and prints its items: a quick check that the library works on this machine.

#include <cstdio>
#include <filesystem>
#include <string>

#include "pattern/talvex.h"

namespace {

// Walks one level by 1-based index until an empty name comes back. A trailing colon on a name
// marks a list, which is printed by recursion with its path as the new prefix.
void PrintList(PatternHandle h, const std::string& path, int depth) {
    for (int i = 1;; ++i) {
        std::string name = Pattern_GetIndItemName(h, path.c_str(), i).str();
        if (name.empty()) break;
        bool isList = name.back() == ':';
        // The marker must go before the path is joined, or a child of "Text Information" would get
        // two colons in its path.
        if (isList) name.pop_back();
        std::string child = path.empty() ? name : path + ":" + name;
        trov::Variant v;
        Pattern_GetItem(&v, h, child.c_str());
        // The width argument pads an empty string, so depth 2 indents by four spaces.
        std::printf("%*s%s", depth * 2, "", name.c_str());
        if (v.isArray())
            std::printf(" [%d values]", v.array()->count());
        else if (!v.isNull() && v.kind() == trov::VT_BSTR)
            std::printf(" = \"%s\"", v.bstr().str().c_str());
        else if (!v.isNull())
            std::printf(" = %g", v.toDouble());
        std::printf("\n");
        if (isList) PrintList(h, child, depth + 1);
    }
}

}  // namespace

int main() {
    PatternHandle h = Pattern_New();
    float profile[1001];
    // A sawtooth from 100 to 1900 that restarts every 37 points.
    for (int i = 0; i < 1001; ++i) profile[i] = 100.0f + 50.0f * static_cast<float>(i % 37);
    trov::Variant v = trov::Variant::Array(trov::SafeArray::FromValues(trov::VT_R4, profile, 1001));
    Pattern_SetItem(h, "Profile", &v);
    // With the end at 45, the 1001 points span 40 in 1000 steps of 0.04.
    v = trov::Variant::R4(5.0f);
    Pattern_SetItem(h, "Start Angle", &v);
    v = trov::Variant::R4(45.0f);
    Pattern_SetItem(h, "End Angle", &v);
    v = trov::Variant::Str("demo.pat");
    Pattern_SetItem(h, "Text Information:File Name", &v);

    std::string file = (std::filesystem::temp_directory_path() / "talvex_demo.pat").string();
    int saved = Pattern_SavePAT(h, file.c_str());
    PatternHandle back = Pattern_New();
    int loaded = Pattern_LoadPAT(back, file.c_str());
    std::printf("saved %s (code %d), read back (code %d), %ju bytes:\n", file.c_str(), saved, loaded,
                static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
    // The empty path starts the walk at the top level.
    PrintList(back, "", 1);
    std::filesystem::remove(file);
    Pattern_Destroy(&h);
    Pattern_Destroy(&back);
    // Exit status 0 needs both codes to be 0.
    return saved == 0 && loaded == 0 ? 0 : 1;
}
