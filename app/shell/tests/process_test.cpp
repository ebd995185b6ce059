// Tests that start the program itself.
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "app/core/settings_store.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

class ProcessTest : public ShellTest {
protected:
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TROV_HOME", QString::fromStdString(Home().string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((Root() / "data").string()));
        env.insert("TMPDIR", QString::fromStdString((Root() / "tmp").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TROV_PROMPTER", "unattended");
        env.insert("LC_ALL", "C");
        return env;
    }
};

TEST_F(ProcessTest, ASecondInstanceIsRefusedAndTheFirstKeepsRunning) {
    // Settings saved under a "," locale: the starting copy returns them to their defaults.
    WriteFile(Home() / "trov.ini", "[General]\nFirstRun=F\nDecimalSeparator=,\nWavelength=1,7\nDoubleClick=T\n");
    QProcess first;
    first.setProcessEnvironment(Environment());
    first.start(TROV_PROGRAM, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The running copy writes its process id into the lock it holds.
    const std::string pid = std::to_string(first.processId()) + "\n";
    // Waits for the lock; two minutes only guard against a hang.
    for (int i = 0; i < 6000 && ReadFile(Home() / "trov.lock") != pid; ++i) QThread::msleep(20);
    ASSERT_EQ(ReadFile(Home() / "trov.lock"), pid);
    // Its settings went back to their defaults, saved with ".".
    auto reset = [&] {
        const fs::path ini = Home() / "trov.ini";
        return GetProfileString(ini, "General", "DecimalSeparator", "?") == "." &&
               GetProfileString(ini, "General", "Wavelength", "?") == "1.54056" &&
               GetProfileString(ini, "General", "DoubleClick", "?") == "F";
    };
    bool wasReset = reset();
    for (int i = 0; i < 6000 && !wasReset; ++i, QThread::msleep(20)) wasReset = reset();
    EXPECT_TRUE(wasReset);

    // A result window's colour file, written after the first copy has passed its own reset.
    WriteFile(Home() / "zentrovoglt.cfg", "255 255 255\n");
    QProcess second;
    second.setProcessEnvironment(Environment());
    second.start(TROV_PROGRAM, {});
    ASSERT_TRUE(second.waitForFinished(120000));  // only a hang guard
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains("dTROV: Sorry, another instance of dTROV is running.\r\n"
                             "Only one copy of the program can be run at a time."))
        << err.toStdString();
    // The refused copy had already reset the result windows' files.
    EXPECT_FALSE(fs::exists(Home() / "zentrovoglt.cfg"));

    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}
