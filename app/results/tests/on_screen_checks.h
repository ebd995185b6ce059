#pragma once
// What a user sees of a results window: how much of the window's client area (below its own
// menu bar, when that shows) a control covers, and whether a control's picture shows anything.
// With TROV_RESULTS_SHOTS naming a folder, pictures of the main window are kept there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/shell/mdi_main.h"

namespace trov::app::test {

inline QRect ClientRect(const QWidget& window) {
    QRect client = window.rect();
    if (auto* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly); bar && bar->isVisible())
        client.setTop(bar->geometry().bottom() + 1);
    return client;
}

// The share (0 to 1) of the window's client area that the control covers, 0 when it is hidden.
inline double CoveredShare(const QWidget& window, const QWidget& control) {
    if (!control.isVisible()) return 0.0;
    const QRect client = ClientRect(window);
    const QRect shown = QRect(control.mapTo(&window, QPoint(0, 0)), control.size()).intersected(client);
    if (client.isEmpty()) return 0.0;
    return static_cast<double>(shown.width()) * shown.height() / (static_cast<double>(client.width()) * client.height());
}

// A picture shows something when its commonest colour leaves at least one pixel in a thousand.
inline bool ShowsSomething(const QImage& picture) {
    if (picture.isNull() || picture.width() < 8 || picture.height() < 8) return false;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, long> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) ++counts[line[x]];
    }
    long most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    const long total = static_cast<long>(image.width()) * image.height();
    return total - most >= total / 1000;
}

// Events handled, and time for the views, which fit their frames a moment after a resize.
inline void WaitForViews(int milliseconds = 400) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QTest::qWait(milliseconds);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

inline void KeepMainWindowPicture(const std::string& name) {
    if (const char* shots = std::getenv("TROV_RESULTS_SHOTS"))
        MDIMain::Instance().grab().save(QString::fromStdString((std::filesystem::path(shots) / name).string()));
}

// The one result view in the frame covers at least that share of the window's client area and
// shows something.
// The views fit their frames a while after a resize, however long: the check waits for it (the
// limit only guards against a hang).
inline void ExpectViewFills(const QWidget& window, const QWidget* frame, const std::string& what, double share) {
    std::vector<QWidget*> views;
    auto look = [&] {
        views.clear();
        for (QWidget* c : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->inherits("trov::views::COglWindow")) views.push_back(c);
        return views.size() == 1u && CoveredShare(window, *views.front()) > share &&
               ShowsSomething(views.front()->grab().toImage());
    };
    QElapsedTimer waited;
    waited.start();
    while (!look() && waited.elapsed() < 120000) QTest::qWait(50);
    ASSERT_EQ(views.size(), 1u) << what;
    EXPECT_GT(CoveredShare(window, *views.front()), share)
        << what << ": view " << views.front()->width() << "x" << views.front()->height() << " in a window "
        << window.width() << "x" << window.height();
    EXPECT_TRUE(ShowsSomething(views.front()->grab().toImage())) << what;
}

}  // namespace trov::app::test
