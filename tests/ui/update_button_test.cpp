/*
 * Follows an update from the published version number to the opened installer address. A local
 * HTTP server answers the version check, the header's button appears if that version is newer, its
 * dialog offers the download, and a recording opener notes the address instead of opening it. The
 * update source and the opener are shared by the whole program, so SetUp has to replace them
 * before a test builds its UiFixture, whose window sets off the check.
 */
#include "platform/ui/url_opener.h"
#include "records/update_check.h"
#include "tests/support/http_test_server.h"
#include "tests/ui/ui_fixture.h"
#include "ui/root/root_app.h"
#include "ui/shell/app_header.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/update_button.h"
#include "ui/widgets/app_button.h"

#include <QApplication>
#include <QDialog>
#include <QNetworkAccessManager>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class UpdateButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Forgets what an earlier test's check found, so that this test's window asks its own
        // server.
        reset_update_checks_for_tests();
        set_update_source_for_tests(server.address("/downloads/"), &network, 2'000);
        set_url_opener(opener);
    }
    void TearDown() override {
        set_url_opener(nullptr);
        // Back to the address that refuses at once, which also lets go of the network manager
        // before this fixture destroys it.
        set_update_source_for_tests("http://127.0.0.1:1/downloads/", nullptr);
        reset_update_checks_for_tests();
    }
    UpdateButton* headerButton(UiFixture& ui) {
        auto buttons = children_of<UpdateButton>(ui.root().shell()->header());
        // Two buttons give null just as none does, so a header that holds a duplicate fails the
        // test too.
        return buttons.size() == 1 ? buttons.front() : nullptr;
    }

    HttpTestServer server;
    QNetworkAccessManager network;
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
};

TEST_F(UpdateButtonTest, TakesNoRoomUntilANewerVersionIsPublished) {
    // The line break at the end must not make the version look newer.
    server.answer = {200, "1.0.1\n"};
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    // Nothing visible is going to change, so there is no condition to wait for. The request count
    // at the end shows that the check did go out and the button isn't hidden merely for want of an
    // answer.
    QTest::qWait(300);
    UpdateButton* button = headerButton(ui);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(button->sizeHint(), QSize(0, 0));
    EXPECT_EQ(server.requests, 1);
}

TEST_F(UpdateButtonTest, ANewerVersionShowsUpdateWhichOffersTheInstaller) {
    server.answer = {200, "1.0.2"};
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    UpdateButton* button = headerButton(ui);
    ASSERT_NE(button, nullptr);
    // The button exists from the start but stays hidden until the server's answer has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 2'000));
    EXPECT_EQ(button->text(), "Update");
    EXPECT_GT(button->sizeHint().width(), 48);

    // "Later" only closes the dialog.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 1'000));
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Update available");
    EXPECT_FALSE(button->isEnabled()); // one dialog at a time
    auto buttons = children_of<AppButton>(dialog);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->text(), "Later");
    EXPECT_EQ(buttons[1]->text(), "Download update");
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 1'000));
    // Putting the update off must not open anything.
    EXPECT_TRUE(opener->opened.empty());

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 1'000));
    // This is a new dialog, so its buttons are looked up again; the earlier pointers belong to the
    // one that was closed.
    buttons = children_of<AppButton>(QApplication::activeModalWidget());
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opener->opened.empty(); }, 1'000));
    // Comparing the whole list also shows that the address was opened just once.
    EXPECT_EQ(opener->opened, std::vector<std::string>{installer_address("tessaly")});
}

TEST_F(UpdateButtonTest, RebuildingTheHeaderManyTimesAsksOnce) {
    server.answer = {200, "1.0.2"};
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    for (int width : {1280, 800, 1280, 899, 900, 1200})
        ui.resize(width);
    // The button is looked up anew at each try, because a rebuilt header may have replaced it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return headerButton(ui) && headerButton(ui)->isVisible(); }, 2'000));
    // By now the answer is known, so a rebuilt button has to show at once, without waiting and
    // without a second request.
    for (int width : {800, 1280})
        ui.resize(width);
    EXPECT_TRUE(headerButton(ui)->isVisible());
    EXPECT_EQ(server.requests, 1);
}

} // namespace
} // namespace tessaly::test
