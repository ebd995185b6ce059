#pragma once
// Builds ZIP archives by hand for the unpacking tests, hostile entries included.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <string>
#include <vector>

namespace trov::ziptest {

struct ZipEntry {
    std::string name;
    std::string bytes;
    mode_t unixType = 0;     // a file type recorded as by a Unix packer (S_IFLNK, S_IFIFO ...)
    bool storedRaw = false;  // the name stored as bytes without an encoding flag
};

inline void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr) << path;
    for (const ZipEntry& e : entries) {
        // The buffers live until zip_close writes the archive.
        zip_source_t* source = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(z, e.name.c_str(), source, e.storedRaw ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_GUESS);
        EXPECT_GE(index, 0) << e.name;
        if (e.unixType != 0)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(e.unixType | 0777) << 16);
    }
    EXPECT_EQ(zip_close(z), 0) << path;
}

}  // namespace trov::ziptest
