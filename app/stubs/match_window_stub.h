#pragma once
// Stand-in for the matching window until it is built: a modeless child window that keeps the
// sample, the database and the sample's record index it is handed, and tells its opener when it
// closes.

#include <QWidget>

#include <functional>
#include <memory>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"

class QLabel;

namespace trov::app {

class frmMatch : public QWidget {
    Q_OBJECT
public:
    explicit frmMatch(QWidget* parent = nullptr);
    ~frmMatch() override;

    // Keeps the three; an empty sample is made when none is given, and a sample without
    // "Scale Factor" gets 1.
    void setDataSources(std::shared_ptr<Pattern>& sample, std::shared_ptr<DataArchive>& database,
                        short& sampleIndex);

    std::shared_ptr<Pattern> sample;
    std::shared_ptr<DataArchive> database;
    short sampleIndex = 0;
    // Run once when the window goes (the database window sets its refreshNeeded here).
    std::function<void()> OnClose;
    QLabel* lblSample;
};

}  // namespace trov::app
