/*
 * Gives window tests a host widget that logs notifications and keys, a fixture with a throwaway
 * home directory, and helpers that turn scene items into clicks. A test passes new handles through
 * Keep, aims with ItemPoint and calls Click, after which the host's vectors hold what the window
 * reported. SetUp, Keep and Click end by handling pending events through Flush, so events already
 * posted are delivered before the test looks at the results.
 */
#include "views/tests/window_test_support.h"

#include <GL/gl.h>

#include "views/core/display_list.h"

#include <QElapsedTimer>
#include <QTest>

#include <stdlib.h>

namespace trov::views::testing {

RecordingHost::RecordingHost() { resize(900, 700); }

bool RecordingHost::event(QEvent* e) {
    // A notification is consumed here, while a key press is logged and still passed on to QWidget.
    if (e->type() == ResultWindowNotification::EventType()) {
        auto* n = static_cast<ResultWindowNotification*>(e);
        values.push_back(n->value());
        notices.push_back(n->notice());
        return true;
    }
    if (e->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(e)->key());
    return QWidget::event(e);
}

std::string FileList(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& n : names) {
        list += n;
        list.push_back('\0');
        list.push_back('\0');
    }
    return list;
}

QPoint ItemPoint(COglWindow& w, const CSceneNode& item) {
    const double aspect = w.referenceAspect > 0 ? w.referenceAspect : 1.0;
    const double s = w.zoom * w.pixelScale;
    const double x = (item.displayCoords[0] * aspect + w.panX) * s;
    const double y = (item.displayCoords[1] + w.panY) * s;
    // With several scenes the main view is the bottom part of the area: a strip of 0.25 in a
    // height of 400 leaves 300. The distance is therefore counted up from the bottom and turned
    // into a y from the top at the end.
    const int mainHeight = w.SceneCount() > 1 ? static_cast<int>((1.0f - w.StripFraction()) * w.clientHeight) : w.clientHeight;
    const int px = static_cast<int>(std::lround((x / w.halfWidth * 0.5 + 0.5) * w.clientWidth));
    const int fromBottom = static_cast<int>(std::lround((y / w.halfHeight * 0.5 + 0.5) * mainHeight));
    return {px, w.clientHeight - fromBottom};
}

FrameRecorder RecordFrame(COgl2DWindow& window) {
    FrameRecorder r(window.clientHeight);
    r.Viewport(0, 0, window.clientWidth, window.clientHeight);
    window.SetProjection(r, 0, 0, 0, nullptr);
    window.DrawScenes(r, 1);
    return r;
}

void Click(COglWindow& w, QPoint at, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(w.SceneArea(), Qt::LeftButton, modifiers, at);
    Flush();
}

void HostedWindowsTest::SetUp() {
    // mkdtemp writes the chosen name over the X's in place, so it needs this writable string.
    std::string templ = (std::filesystem::temp_directory_path() / "views_windows_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    home = templ;
    setenv("TROV_HOME", home.c_str(), 1);
    SetInitialParam1(0.0f, 1.0f, 0, 0, 0, 0, 0);
    prompter = std::make_shared<ScriptedPrompter>();
    old = SetPrompter(prompter);
    host.show();
    Flush();
}

void HostedWindowsTest::TearDown() {
    // The windows go first, while the scripted prompter and the home directory are still in place.
    for (OglHandle h : handles) DestroyOGLWindow(h);
    SetPrompter(old);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

OglHandle HostedWindowsTest::Keep(OglHandle h) {
    if (h) handles.push_back(h);
    Flush();
    return h;
}

void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool WaitUntil(const std::function<bool()>& done, int hangGuardMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < hangGuardMs) QTest::qWait(10);
    return done();
}

bool HaveGl() { return COglWindow::GlAvailable(); }

void GlSelectRenderer::InitNames() { glInitNames(); }
void GlSelectRenderer::PushName(std::uint32_t n) { glPushName(n); }
void GlSelectRenderer::PopName() { glPopName(); }
void GlSelectRenderer::LoadName(std::uint32_t n) { glLoadName(n); }
void GlSelectRenderer::CallList(const DisplayList& list) { list.Replay(*this); }

}  // namespace trov::views::testing

namespace trov::views::testing {
COglWindow* WindowOf(OglHandle handle) { return WindowOfHandle(handle); }
}  // namespace trov::views::testing
