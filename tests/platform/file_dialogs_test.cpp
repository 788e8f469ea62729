// Where the file dialogs start.
#include "platform/ui/native_file_dialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Adds one folder at a time and asks again after each step, so the order of the steps is the order
// of preference being tested.
TEST(FileDialogFolder, IsTheLastOneUsedThenDocumentsThenHome) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables point into a fresh folder, so the test itself decides what exists there.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    // Canonical paths resolve symbolic links, so two spellings of one folder compare equal.
    EXPECT_EQ(QDir(file_dialog_folder()).canonicalPath(), QDir(home.path()).canonicalPath());
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    EXPECT_EQ(QDir(file_dialog_folder()).canonicalPath(), QDir(home.path() + "/Documents").canonicalPath());
    // The folder of the last file chosen comes first while it is there.
    ASSERT_TRUE(QDir(home.path()).mkdir("exports"));
    // Only the folder exists; the file named here is never created.
    remember_file_dialog_choice(home.path() + "/exports/bookings.csv");
    EXPECT_EQ(QDir(file_dialog_folder()).canonicalPath(), QDir(home.path() + "/exports").canonicalPath());
    // With the remembered folder gone, the answer must fall back to Documents.
    ASSERT_TRUE(QDir(home.path() + "/exports").removeRecursively());
    EXPECT_EQ(QDir(file_dialog_folder()).canonicalPath(), QDir(home.path() + "/Documents").canonicalPath());
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

} // namespace
} // namespace tessaly
