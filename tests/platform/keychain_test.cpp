/*
 * Runs the KEYCHAIN_PROBE program inside a private D-Bus session with an unlocked gnome-keyring
 * and compares the line it prints; the test is skipped when either tool is absent.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The real keychain store against a keyring of its own, never the user's: a private D-Bus
// session, a private HOME, and gnome-keyring unlocked with a throw-away password.
TEST(KeychainSecureStorage, WritesAndReadsThroughTheSecretService) {
    if (QStandardPaths::findExecutable("dbus-run-session").isEmpty() ||
        QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/share");
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("DISPLAY");
    process.setProcessEnvironment(env);
    process.setProgram("dbus-run-session");
    // sh takes the word after the script as $0, so the probe's path is not parsed as shell text.
    // exec puts the probe in the shell's place, and dbus-run-session ends the bus when it exits.
    process.setArguments({"--", "sh", "-c",
                          "echo -n throwaway | gnome-keyring-daemon --daemonize --login >/dev/null 2>&1; "
                          "gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1; "
                          "exec \"$0\"",
                          KEYCHAIN_PROBE});
    process.start();
    // This is also false when the program could not be started.
    ASSERT_TRUE(process.waitForFinished(60000));
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(out.trimmed(), "value=ur missing=-") << process.readAllStandardError().toStdString();
}

} // namespace
