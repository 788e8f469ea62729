/*
 * Checks how a dark or light setting is worked out from GTK settings files and the desktop
 * portal's colour scheme, and how FreedesktopSystemTheme follows changes to both. Two tables test
 * the parsing functions alone. After them the fixtures build on each other: GtkFiles provides
 * settings files in a temporary folder, and Portal adds a private dbus-daemon with a fake portal
 * answering from a second thread. The following tests set up the sources, build the theme, attach
 * a spy to darkChanged, and then make one change at a time. expectFollowed checks the signal and
 * isDark() after each, against the value the step before left.
 */
#include "platform/ui/freedesktop_system_theme.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// Keeps the three outcomes apart as words, so that a stated "light" (false) does not compare equal
// to "nothing" (no statement), and a failure prints readable text.
std::string describe(std::optional<bool> dark) {
    return dark ? (*dark ? "dark" : "light") : "nothing";
}

// ---------------------------------------------------------------------------------------------
// Reading the two sources.

struct GtkCase {
    const char* name;
    const char* ini;
    // No value means that the text states no preference, which is different from false, a stated
    // preference for light.
    std::optional<bool> dark;
};

// Either key can make the result dark, in whichever order they stand: prefer 0 with Adwaita-dark
// is dark, and so is prefer 1 with Adwaita. If a key is present but neither says dark, the result
// is light. With neither key, or with the key only in a comment, there is no result.
TEST(GtkSettingsIsDark, ReadsThePreferenceAndTheThemeName) {
    const GtkCase cases[] = {
        {"prefer dark 1", "[Settings]\ngtk-application-prefer-dark-theme=1\n", true},
        {"prefer dark true", "[Settings]\ngtk-application-prefer-dark-theme=true\n", true},
        {"prefer dark yes, capitals", "[Settings]\ngtk-application-prefer-dark-theme=Yes\n", true},
        {"spaces round key and value", "[Settings]\n  gtk-application-prefer-dark-theme  =  TRUE  \n", true},
        {"CRLF line ends", "[Settings]\r\ngtk-application-prefer-dark-theme=1\r\n", true},
        {"prefer dark 0", "[Settings]\ngtk-application-prefer-dark-theme=0\n", false},
        {"prefer dark false", "[Settings]\ngtk-application-prefer-dark-theme=false\n", false},
        {"dark theme name", "[Settings]\ngtk-theme-name=Adwaita-dark\n", true},
        {"dark theme name, capitals", "[Settings]\ngtk-theme-name=Arc-Dark\n", true},
        {"light theme name", "[Settings]\ngtk-theme-name=Adwaita\n", false},
        {"darker is not dark", "[Settings]\ngtk-theme-name=Arc-Darker\n", false},
        {"dark theme outweighs prefer 0",
         "[Settings]\ngtk-application-prefer-dark-theme=0\ngtk-theme-name=Adwaita-dark\n", true},
        {"prefer 1 outweighs light theme",
         "[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=1\n", true},
        {"hash comment", "[Settings]\n# gtk-application-prefer-dark-theme=1\n", std::nullopt},
        {"indented semicolon comment", "[Settings]\n   ;gtk-theme-name=Adwaita-dark\n", std::nullopt},
        {"comment above a setting",
         "[Settings]\n#gtk-application-prefer-dark-theme=1\ngtk-theme-name=Adwaita\n", false},
        {"neither key", "[Settings]\ngtk-font-name=Cantarell 11\ngtk-icon-theme-name=Adwaita-dark\n",
         std::nullopt},
        {"longer key of the same start", "[Settings]\ngtk-application-prefer-dark-theme-x=1\n", std::nullopt},
        {"key without value sign", "[Settings]\ngtk-application-prefer-dark-theme\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const GtkCase& c : cases)
        EXPECT_EQ(describe(gtk_settings_is_dark(QString::fromUtf8(c.ini))), describe(c.dark)) << c.name;
}

// Puts the value into QDBusVariant the given number of times. wrapped(QVariant(2u), 2) is a
// variant in a variant around 2, the shape FakePortal::Read replies with; 0 times would return the
// value itself.
QVariant wrapped(const QVariant& value, int times) {
    QVariant v = value;
    for (int i = 0; i < times; ++i)
        v = QVariant::fromValue(QDBusVariant(v));
    return v;
}

struct PortalCase {
    const char* name;
    QVariant value;
    std::optional<bool> dark;
};

// Only the whole numbers 1 and 2 state a preference. The word "1", true and 1.4 have to give
// nothing although QVariant::toUInt() would convert each of them to 1, so the reading has to look
// at the type before the value.
TEST(PortalSchemeIsDark, ReadsTheColourSchemeThroughAnyWrapping) {
    const PortalCase cases[] = {
        {"0 no preference", QVariant(0u), std::nullopt},
        {"1 prefers dark", QVariant(1u), true},
        {"2 prefers light", QVariant(2u), false},
        {"3 unknown", QVariant(3u), std::nullopt},
        {"signed 1", QVariant(1), true},
        {"once wrapped 1", wrapped(QVariant(1u), 1), true},
        {"twice wrapped 2", wrapped(QVariant(2u), 2), false},
        {"twice wrapped 0", wrapped(QVariant(0u), 2), std::nullopt},
        {"nothing", QVariant(), std::nullopt},
        {"wrapped nothing", wrapped(QVariant(), 1), std::nullopt},
        {"a word", QVariant(QStringLiteral("dark")), std::nullopt},
        {"a number written out", QVariant(QStringLiteral("1")), std::nullopt},
        {"a truth value", QVariant(true), std::nullopt},
        {"a fraction", QVariant(1.4), std::nullopt},
        {"a list", QVariant(QStringList{"1"}), std::nullopt},
    };
    for (const PortalCase& c : cases)
        EXPECT_EQ(describe(portal_scheme_is_dark(c.value)), describe(c.dark)) << c.name;
}

// ---------------------------------------------------------------------------------------------
// Following the GTK settings files.

// Names each case of a table of cases by its name.
struct ByName {
    // GoogleTest accepts only letters, digits and underscores in these names and needs them unique
    // within a suite, so the name of a FileScenario or PortalStart can't hold spaces as those of
    // GtkCase do.
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// An upper limit: the wait for a signal ends as soon as one arrives, so a passing step does not
// take this long.
constexpr int signalTimeoutMs = 5000;
// How long a step that must not change the setting is given to show that it does not.
constexpr int quietMs = 250;

const char* const preferDark = "[Settings]\ngtk-application-prefer-dark-theme=1\n";
const char* const preferLight = "[Settings]\ngtk-application-prefer-dark-theme=0\n";
// Dark through the theme name alone, without the prefer-dark key, so the scenarios go through both
// ways of being dark.
const char* const darkTheme = "[Settings]\ngtk-theme-name=Adwaita-dark\ngtk-font-name=Cantarell 11\n";
// Leaves the decision to the next source, where preferLight would settle it as light.
const char* const neitherKey = "[Settings]\ngtk-font-name=Cantarell 11\n";

// How a step changes a settings file: Write edits it in place; Replace writes a new file beside
// it and renames it over the old one, as editors and gsettings save. Both make the folder when
// it is missing.
enum class How { Write, Replace, Remove, RemoveFolder };

// Two GTK settings files in folders of their own, the first the more specific, as
// $XDG_CONFIG_HOME/gtk-4.0 and gtk-3.0 are.
class GtkFiles : public ::testing::Test {
protected:
    // Makes the folders but not the files, so a test can start with either file absent. The order
    // of the loop gives the gtk-4.0 file index 0 and the gtk-3.0 file index 1, which the steps
    // refer to.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        for (const char* folder : {"gtk-4.0", "gtk-3.0"}) {
            ASSERT_TRUE(QDir(home_.path()).mkpath(folder));
            files_ << home_.filePath(QString(folder) + "/settings.ini");
        }
    }

    // Makes one change to files_[index]. The text is not looked at for Remove and RemoveFolder, so
    // their steps may pass null. The ASSERT macros need a function returning void, and a failing
    // one leaves this function, not the test that called it.
    void change(int index, How how, const char* text = "") {
        const QString path = files_.at(index);
        if (how == How::Remove) {
            ASSERT_TRUE(QFile::remove(path));
            return;
        }
        QDir folder = QFileInfo(path).dir();
        if (how == How::RemoveFolder) {
            ASSERT_TRUE(folder.removeRecursively());
            return;
        }
        // Succeeds too when the folder is already there, so Write and Replace work after
        // RemoveFolder.
        ASSERT_TRUE(folder.mkpath("."));
        // The new file lies in the same folder as the old one, which keeps the rename within one
        // file system.
        const QString target = how == How::Write ? path : path + ".new";
        QFile file(target);
        // For Write this empties and refills the existing file, so it stays the same file behind
        // the name; Replace puts a different file there.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), qint64(qstrlen(text)));
        // Flushes the buffered text, which has to be in the file before the rename gives it the
        // watched name.
        file.close();
        if (how == How::Replace) {
            // QFile::rename() refuses to overwrite an existing file, while the POSIX rename
            // replaces it in one step, so the name is not missing in between.
            ASSERT_EQ(std::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
                      0);
        }
    }

    // After a step: one darkChanged(dark) when the setting was to change, none when not.
    static void expectFollowed(const SystemTheme& theme, QSignalSpy& spy, bool was, bool dark,
                               const std::string& step) {
        // Waiting runs the event loop, through which the theme gets its notifications. The first
        // signal ends the wait; a step without a change uses up the whole quiet time.
        if (dark != was)
            spy.wait(signalTimeoutMs);
        else
            spy.wait(quietMs);
        std::vector<bool> sent;
        for (const QList<QVariant>& args : spy)
            sent.push_back(args.at(0).toBool());
        // Compares the whole list, so both a wrong value and a repeated signal fail. From light to
        // dark it has to be {true}; from dark to dark it has to be empty.
        EXPECT_EQ(sent, dark != was ? std::vector<bool>{dark} : std::vector<bool>{}) << step;
        EXPECT_EQ(theme.isDark(), dark) << step;
        // The next step counts from zero. A surplus signal that arrives after this point is
        // counted against that step.
        spy.clear();
    }

    // Looking up a name that was not connected before gives a connection object that is not
    // connected, which leaves the files as the only source.
    static QDBusConnection noBus() { return QDBusConnection(QStringLiteral("tessaly-test-no-bus")); }

    QTemporaryDir home_;
    // In order of precedence: the file at index 0 is asked before the one at index 1.
    QStringList files_;
};

// One change and what has to hold after it: file is an index into files_, and dark is the expected
// isDark(), whether or not this step altered it.
struct FileStep {
    int file;
    How how;
    const char* text;
    bool dark;
};

struct FileScenario {
    const char* name;
    const char* first;  // the more specific file at the start, or null when there is none
    const char* second; // the other one
    bool startsDark;
    std::vector<FileStep> steps;
    bool withoutFolders = false; // neither folder exists at the start
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the bytes of
// the struct.
void PrintTo(const FileScenario& s, std::ostream* os) {
    *os << s.name;
}

// GtkFiles already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FollowsGtkFiles : public GtkFiles, public ::testing::WithParamInterface<FileScenario> {};

TEST_P(FollowsGtkFiles, OverABusThatIsNotConnected) {
    const FileScenario& s = GetParam();
    // This comes before the first files are written, because writing one makes its folder again.
    if (s.withoutFolders)
        for (int i = 0; i < files_.size(); ++i)
            change(i, How::RemoveFolder);
    if (s.first) change(0, How::Write, s.first);
    if (s.second) change(1, How::Write, s.second);
    QDBusConnection bus = noBus();
    ASSERT_FALSE(bus.isConnected());
    // Built after the files are in place, so the check below is about what the constructor reads.
    // The spy is attached later and sees only the changes.
    FreedesktopSystemTheme theme(bus, files_);
    EXPECT_EQ(theme.isDark(), s.startsDark) << "at the start";
    QSignalSpy spy(&theme, &SystemTheme::darkChanged);
    bool was = s.startsDark;
    for (size_t i = 0; i < s.steps.size(); ++i) {
        const FileStep& step = s.steps[i];
        change(step.file, step.how, step.text);
        expectFollowed(theme, spy, was, step.dark, "step " + std::to_string(i + 1));
        was = step.dark;
    }
    // Nothing more comes later.
    EXPECT_FALSE(spy.wait(quietMs));
}

using H = How;
// A file that states nothing, or is gone, passes the decision on, and when no file decides the
// result is light. In MoreSpecificFileWins, file 1 turning dark changes nothing while file 0 says
// light. Once file 0 holds neither key, file 1 makes it dark. Removing file 0 later gives no
// signal, since file 0 was dark and file 1 is dark too.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, FollowsGtkFiles,
    ::testing::Values(
        FileScenario{
            "EditedInPlace",
            nullptr,
            preferLight,
            false,
            {{1, H::Write, preferDark, true},
             {1, H::Write, "[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-font-name=Sans 10\n", true},
             {1, H::Write, preferLight, false},
             {1, H::Write, darkTheme, true}}},
        // Each replacement leaves a new file behind the name; edits to it in place are still seen.
        FileScenario{"ReplacedByRename",
                     preferLight,
                     nullptr,
                     false,
                     {{0, H::Replace, preferDark, true},
                      {0, H::Write, preferLight, false},
                      {0, H::Replace, preferDark, true},
                      {0, H::Replace, darkTheme, true},
                      {0, H::Write, preferLight, false},
                      {0, H::Replace, preferLight, false},
                      {0, H::Write, preferDark, true}}},
        FileScenario{"CreatedLaterAndRemoved",
                     nullptr,
                     nullptr,
                     false,
                     {{1, H::Write, darkTheme, true},
                      {1, H::Write, preferLight, false},
                      {0, H::Replace, preferDark, true},
                      {0, H::Write, preferLight, false},
                      {0, H::Remove, nullptr, false},
                      {1, H::Write, preferDark, true},
                      {1, H::Remove, nullptr, false},
                      {1, H::Replace, preferDark, true}}},
        // The more specific file decides whenever it says anything, whatever the other says.
        FileScenario{"MoreSpecificFileWins",
                     preferLight,
                     darkTheme,
                     false,
                     {{1, H::Write, preferDark, false},
                      {0, H::Write, neitherKey, true},
                      {0, H::Replace, preferLight, false},
                      {1, H::Replace, preferLight, false},
                      {0, H::Write, darkTheme, true},
                      {1, H::Write, preferDark, true},
                      {0, H::Remove, nullptr, true},
                      {1, H::Write, preferLight, false}}},
        FileScenario{"FoldersCreatedLater",
                     nullptr,
                     nullptr,
                     false,
                     {{1, H::Write, darkTheme, true},
                      {1, H::Write, preferLight, false},
                      {0, H::Replace, preferDark, true},
                      {0, H::RemoveFolder, nullptr, false},
                      {0, H::Write, preferDark, true},
                      {0, H::Write, neitherKey, false}},
                     true},
        FileScenario{"StartsDark", darkTheme, preferLight, true, {{0, H::Replace, neitherKey, false}}}),
    ByName());

// ---------------------------------------------------------------------------------------------
// Following the desktop portal.

const char* const portalService = "org.freedesktop.portal.Desktop";
const char* const portalPath = "/org/freedesktop/portal/desktop";
// Has to match the Q_CLASSINFO text of FakePortal: this name goes into the signals, that one is
// the interface under which Read is exported.
const char* const portalInterface = "org.freedesktop.portal.Settings";
const char* const appearance = "org.freedesktop.appearance";

// The Settings interface of a desktop portal, with a colour scheme set by the test. It answers
// from a thread of its own, since the theme asks with a blocking call from the test's thread.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Negative: the portal has no colour scheme at all (an older portal).
    std::atomic<int> scheme{0};

public slots:
    // Runs in portalThread_, while the test's thread sets scheme, which is why scheme is atomic.
    // The value is copied once, so the check and the reply use the same number. The negative check
    // comes before the cast, which would turn -1 into 4294967295.
    QDBusVariant Read(const QString& group, const QString& key) {
        int value = scheme;
        if (group != QLatin1String(appearance) || key != u"color-scheme" || value < 0) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("no such key"));
            // Not sent: after sendErrorReply() Qt ignores the return value of the slot.
            return {};
        }
        // The portal wraps the value in one variant more than the signature says.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(value))));
    }
};

// A D-Bus session of the test's own, with a fake portal that may be started on it.
class Portal : public GtkFiles {
protected:
    void SetUp() override {
        GtkFiles::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it has to be
        // asked for here.
        if (HasFatalFailure()) return;
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // Without forking, the daemon stays the direct child of this process, and TearDown() can
        // kill it. It prints the address to connect to on its standard output.
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QByteArray address;
        if (daemon_.waitForStarted(signalTimeoutMs)) {
            // The address can arrive in pieces, so reading goes on until the line is complete. A
            // timeout or the end of the daemon stops the loop too.
            while (!address.contains('\n') && daemon_.waitForReadyRead(signalTimeoutMs))
                address += daemon_.readAllStandardOutput();
        }
        address = address.trimmed();
        if (address.isEmpty())
            GTEST_SKIP() << "dbus-daemon did not start: " << daemon_.errorString().toStdString() << " "
                         << daemon_.readAllStandardError().toStdString();
        // Qt keeps its connections by name for the whole process, and connectToBus() with a name
        // in use returns the existing connection. The counter gives each test names of its own:
        // the first gets tessaly-test-portal-1 and tessaly-test-client-1.
        static int sessions = 0;
        const QString suffix = QString::number(++sessions);
        portalBusName_ = "tessaly-test-portal-" + suffix;
        clientBusName_ = "tessaly-test-client-" + suffix;
        portalBus_.emplace(QDBusConnection::connectToBus(QString::fromUtf8(address), portalBusName_));
        client_.emplace(QDBusConnection::connectToBus(QString::fromUtf8(address), clientBusName_));
        ASSERT_TRUE(portalBus_->isConnected()) << portalBus_->lastError().message().toStdString();
        ASSERT_TRUE(client_->isConnected()) << client_->lastError().message().toStdString();
        portalThread_.start();
        // An object can be moved only from the thread it lives in, so this is done here, before
        // startPortal() makes it reachable over the bus.
        portal_.moveToThread(&portalThread_);
    }

    // Runs also after a SetUp() that skipped or failed half-way, so each part is checked before it
    // is taken down. The portal is unregistered first, then the thread is stopped, and the daemon
    // goes last, once both connections have been given up.
    void TearDown() override {
        if (portalBus_) {
            portalBus_->unregisterObject(portalPath);
            // The bus connection is closed only when no QDBusConnection object refers to it any
            // more, so the copy held here goes first.
            portalBus_.reset();
            QDBusConnection::disconnectFromBus(portalBusName_);
        }
        if (client_) {
            client_.reset();
            QDBusConnection::disconnectFromBus(clientBusName_);
        }
        // The thread must have ended before the members are destroyed, since destroying a running
        // QThread aborts the program. Both calls do no harm if it was not started.
        portalThread_.quit();
        portalThread_.wait();
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished(signalTimeoutMs);
        }
    }

    // The order matters to a client that looks for the service: once the name is on the bus, the
    // object behind it can already answer, and with the right scheme.
    void startPortal(int scheme) {
        portal_.scheme = scheme;
        ASSERT_TRUE(portalBus_->registerObject(portalPath, &portal_, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalBus_->registerService(portalService));
    }

    // The portal announces a new value of a setting.
    void announce(const QString& group, const QString& key, uint value) {
        // Stored before the signal goes out, so a client that answers the signal with a Read gets
        // the announced value. Other settings leave the stored scheme as it is.
        if (group == QLatin1String(appearance) && key == u"color-scheme") portal_.scheme = int(value);
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, portalInterface, "SettingChanged");
        // The QDBusVariant makes the third argument a D-Bus variant; a bare number would be sent
        // as a plain unsigned integer and change the signature of the signal. There is one
        // wrapping here, where Read has two.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(portalBus_->send(signal));
    }

    QProcess daemon_;
    QString portalBusName_;
    QString clientBusName_;
    // Empty until SetUp() has reached the daemon, which is how TearDown() knows whether there is
    // something to close.
    std::optional<QDBusConnection> portalBus_;
    std::optional<QDBusConnection> client_;
    QThread portalThread_;
    FakePortal portal_;
};

struct PortalStart {
    const char* name;
    std::optional<int> scheme; // nothing: no portal on the bus
    const char* gtk;
    bool dark;
};

void PrintTo(const PortalStart& s, std::ostream* os) {
    *os << s.name;
}

class PortalAtStart : public Portal, public ::testing::WithParamInterface<PortalStart> {};

TEST_P(PortalAtStart, DecidesWhenItStatesAPreference) {
    const PortalStart& s = GetParam();
    change(0, How::Write, s.gtk);
    // The portal is on the bus before the theme is built, and no event loop is run in between, so
    // the result comes from what the constructor asks for.
    if (s.scheme) startPortal(*s.scheme);
    FreedesktopSystemTheme theme(*client_, files_);
    EXPECT_EQ(theme.isDark(), s.dark);
}

// Schemes 2 and 1 each go against the files and win. With 0, the unknown 7, the missing key (-1)
// and no portal at all, the files decide.
INSTANTIATE_TEST_SUITE_P(Cases, PortalAtStart,
                         ::testing::Values(PortalStart{"LightOverDarkFiles", 2, preferDark, false},
                                           PortalStart{"DarkOverLightFiles", 1, preferLight, true},
                                           PortalStart{"NoPreferenceDarkFiles", 0, darkTheme, true},
                                           PortalStart{"NoPreferenceLightFiles", 0, preferLight, false},
                                           PortalStart{"UnknownValueDarkFiles", 7, preferDark, true},
                                           PortalStart{"NoColourSchemeDarkFiles", -1, preferDark, true},
                                           PortalStart{"NoPortalDarkFiles", std::nullopt, preferDark, true}),
                         ByName());

TEST_F(Portal, FollowsItsChangesAndFallsBackToTheFiles) {
    change(0, How::Write, preferDark);
    startPortal(2);
    FreedesktopSystemTheme theme(*client_, files_);
    // The file says dark, so light here shows that the portal's 2 was read.
    ASSERT_FALSE(theme.isDark());
    QSignalSpy spy(&theme, &SystemTheme::darkChanged);

    struct Step {
        const char* name;
        std::optional<uint> scheme; // what the portal announces, or nothing for the file text
        const char* gtk;
        bool dark;
    };
    // File changes made while the portal has a preference stay silent but are not lost: the theme
    // name written under "light" makes the result dark as soon as the portal goes to 0. The
    // unknown 9 acts like 0 and gives the dark of the last file text.
    const Step steps[] = {
        {"portal to dark", 1u, nullptr, true},
        {"portal says dark again", 1u, nullptr, true},
        {"files to light while the portal prefers dark", std::nullopt, preferLight, true},
        {"portal to light", 2u, nullptr, false},
        {"files to dark while the portal prefers light", std::nullopt, darkTheme, false},
        {"portal to no preference", 0u, nullptr, true},
        {"files to light", std::nullopt, preferLight, false},
        {"files to dark", std::nullopt, preferDark, true},
        {"portal to light", 2u, nullptr, false},
        {"portal to an unknown value", 9u, nullptr, true},
    };
    bool was = false;
    for (const Step& step : steps) {
        if (step.scheme)
            announce(appearance, "color-scheme", *step.scheme);
        else
            change(0, How::Write, step.gtk);
        expectFollowed(theme, spy, was, step.dark, step.name);
        was = step.dark;
    }

    // Other settings of the portal leave the colour scheme alone.
    announce(appearance, "accent-color", 2u);
    // The setting is dark at this point, so a theme that ignored the group or the key would take
    // the 2 for light and send a signal. One quiet wait covers both announcements.
    announce("org.gnome.desktop.interface", "color-scheme", 2u);
    expectFollowed(theme, spy, was, was, "other settings");
}

// The file says light throughout, so dark can come only from the portal that appears after the
// theme was built, and going to 0 has to bring the file's light back.
TEST_F(Portal, StartedLaterIsFollowed) {
    change(0, How::Write, preferLight);
    FreedesktopSystemTheme theme(*client_, files_);
    ASSERT_FALSE(theme.isDark());
    QSignalSpy spy(&theme, &SystemTheme::darkChanged);
    startPortal(1);
    announce(appearance, "color-scheme", 1u);
    // Starting the service and announcing 1 both point to dark, yet a single darkChanged(true) is
    // expected for the two together.
    expectFollowed(theme, spy, false, true, "portal started and prefers dark");
    announce(appearance, "color-scheme", 0u);
    expectFollowed(theme, spy, true, false, "portal to no preference");
}

} // namespace
} // namespace tessaly

#include "system_theme_test.moc"
