#pragma once
// The main program's object for one pattern database (".par"). It holds one database handle
// of the pattern library, remembers the file name and the access asked for, and passes the
// library's result codes through unchanged. Records are addressed by a 1-based index or by
// name.
//
// Each handle keeps the file's record directory in memory and writes it back on a flush, so
// two writable handles on one file overwrite each other's records. Every object that opens a
// file for writing therefore shares the one writable handle the process already holds on it;
// the handle closes when its last object closes or goes.

#include <cstdint>
#include <memory>
#include <string>

#include "app/core/pattern.h"
#include "pattern/archive_exports.h"

namespace trov::app {

class ArchiveShare;

class DataArchive {
public:
    DataArchive();
    ~DataArchive();
    DataArchive(const DataArchive&) = delete;
    DataArchive& operator=(const DataArchive&) = delete;

    // Markers for the windows; the object itself neither sets nor reads them.
    bool IsDirty = false;  // records were changed by a window
    bool format = false;   // true: the patterns are in d-spacings

    // For library functions that take a whole database; 0 after CloseArchive.
    ArchiveHandle GetHandle() const { return handle(); }
    // True before any file was opened and after an OpenFile for reading only.
    bool ReadOnly() const { return !writable_; }
    // The name and the access are recorded whatever the outcome. 0; 1 no handle, a file
    // already open or one that cannot be opened; 2 not a database; 3 missing file. Opening
    // for writing a file that the process already has open for writing joins that handle.
    std::int32_t OpenFile(const std::string& name, bool writable);
    // Writes a new empty database and opens it for writing: 0, or 1. Later writable opens of
    // the file join this handle.
    std::int32_t NewFile(const std::string& name);
    // A second object on this object's handle, with its name and access: it keeps the file
    // open after this object closes. On a closed object it is closed too.
    std::unique_ptr<DataArchive> Share() const;
    const std::string& fileName() const { return fileName_; }

    std::int32_t count() const;
    std::string itemName(std::int32_t index) const;  // empty for a bad index
    std::int32_t ItemSize(std::int32_t index) const;  // data length, 0 for a bad index
    std::int32_t RemoveItem(std::int32_t index);
    std::int32_t ItemIndex(const std::string& name) const;  // 0 when none

    // A new pattern holding the record; null when it cannot be read.
    std::unique_ptr<Pattern> GetPattern(std::int32_t index) const;
    // Appends the pattern as a new record and flushes: the library's code.
    std::int32_t AddPattern(const Pattern& pattern, const std::string& name);
    // Rewrites the first record of that name: 0, or -1.
    std::int32_t UpdatePattern(const Pattern& pattern, const std::string& name);

    // Converts every record from 2-theta to d-spacings, and back. A record that cannot be
    // read or converted is left as it was.
    void make_dsp();
    void make_2theta();

    void Flush();
    // Gives up this object's share of the handle for good; the file closes with the last share.
    void CloseArchive();

    // Flushes every database of the process that is open for writing, so that each file holds a
    // whole directory of what was written to it; after a failure no command caught.
    static void FlushAllWritable();

private:
    explicit DataArchive(std::shared_ptr<ArchiveShare> share);
    ArchiveHandle handle() const;
    // Reads, converts and stores back every record once, in directory order.
    template <class Convert> void ConvertAll(Convert convert);

    std::shared_ptr<ArchiveShare> share_;
    std::string fileName_;
    bool writable_ = false;
};

}  // namespace trov::app
