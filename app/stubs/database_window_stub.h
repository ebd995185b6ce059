#pragma once
// Stand-ins for the database object and the database window until they are built: a pattern
// database opened through the pattern library's handle, and a child window that lists its
// records.

#include <QWidget>

#include <memory>
#include <string>

#include "pattern/archive_exports.h"

class QListWidget;

namespace trov::app {

class StandInArchive {
public:
    StandInArchive();
    ~StandInArchive();
    StandInArchive(const StandInArchive&) = delete;
    StandInArchive& operator=(const StandInArchive&) = delete;

    // 0 on success, else the library's open status.
    int OpenFile(const std::string& path, bool writable);
    const std::string& fileName() const { return fileName_; }
    bool ReadOnly() const { return !writable_; }
    int count() const;
    std::string itemName(int index) const;

private:
    ArchiveHandle handle_ = 0;
    std::string fileName_;
    bool writable_ = false;
};

class DBInfo : public QWidget {
    Q_OBJECT
public:
    explicit DBInfo(QWidget* parent = nullptr);
    void SetDB(std::shared_ptr<StandInArchive> database);
    const std::shared_ptr<StandInArchive>& database() const { return database_; }
    QListWidget* lstPatterns;

private:
    std::shared_ptr<StandInArchive> database_;
};

}  // namespace trov::app
