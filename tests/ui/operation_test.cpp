#include "records/errors.h"
#include "tests/ui/ui_fixture.h"
#include "ui/root/root_app.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QTest>
#include <coroutine>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// An operation that waits until the test lets it end, with or without a failure.
struct Gate {
    std::coroutine_handle<> waiting;
    bool opened = false;
    int started = 0;

    struct Wait {
        Gate* gate;
        bool await_ready() const noexcept { return gate->opened; }
        void await_suspend(std::coroutine_handle<> h) noexcept { gate->waiting = h; }
        void await_resume() const noexcept {}
    };
    void open() {
        opened = true;
        if (std::coroutine_handle<> h = std::exchange(waiting, {})) h.resume();
    }
};

QCoro::Task<void> gated(Gate* gate, std::exception_ptr failure) {
    ++gate->started;
    co_await Gate::Wait{gate};
    if (failure) std::rethrow_exception(failure);
}

std::function<QCoro::Task<void>()> through(Gate& gate, std::exception_ptr failure = {}) {
    return [&gate, failure] { return gated(&gate, failure); };
}

class Operation : public ::testing::Test {
protected:
    void SetUp() override {
        button = new AppButton(AppButton::Kind::main, "add", "Save", &ui.root());
        button->move(40, 200);
        button->show();
        settle();
    }
    QString snackText() {
        SnackBar* bar = SnackBar::current(&ui.root());
        return bar ? bar->message() : QString();
    }

    AppDefinition definition = venue_definition();
    UiFixture ui{definition};
    AppButton* button = nullptr;
};

TEST_F(Operation, TheControlIsDisabledWhileItRunsAndASecondStartIsRefused) {
    Gate gate;
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] {
        ++clicks;
        start_operation(&ui.root(), button, through(gate));
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(gate.started, 1);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(operation_running(button));
    QTest::mouseClick(button, Qt::LeftButton); // a double click
    start_operation(&ui.root(), button, through(gate));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(gate.started, 1);

    gate.open();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(operation_running(button));
    EXPECT_EQ(snackText(), QString()); // success says nothing
}

TEST_F(Operation, AFailureShowsItsSentenceAndNeverAPathOrASystemReason) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        QString shown;
    };
    const QString general = "Something went wrong. Please try again.";
    const std::vector<Case> cases = {
        {"storage",
         std::make_exception_ptr(
             StorageError("Tessaly could not save your changes.",
                          "/tmp/x/tessaly/bookings.json.json.tmp: No space left on device")),
         "Tessaly could not save your changes."},
        {"refusal", std::make_exception_ptr(ValidationError("Customer name is required.")),
         "Customer name is required."},
        {"user error without a sentence", std::make_exception_ptr(StorageError("", "/tmp/x.tmp: I/O error")),
         general},
        {"system error",
         std::make_exception_ptr(std::system_error(ENOSPC, std::generic_category(), "/tmp/x.tmp")), general},
        {"anything else", std::make_exception_ptr(42), general},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        start_operation(&ui.root(), button, through(gate, c.failure));
        gate.open();
        EXPECT_EQ(snackText(), c.shown);
        EXPECT_FALSE(snackText().contains("/tmp"));
        EXPECT_EQ(SnackBar::current(&ui.root())->durationMs(), 4000);
        EXPECT_TRUE(button->isEnabled());
    }

    // Where the screen shows failures itself (a banner), the sentence goes there instead.
    Gate gate;
    QString banner;
    SnackBar::show(&ui.root(), "older")->hide();
    OperationOptions toBanner{FailureDisplay::handler, [&banner](const QString& s) { banner = s; }};
    start_operation(&ui.root(), button,
                    through(gate, std::make_exception_ptr(ValidationError("This hall is already booked."))),
                    toBanner);
    gate.open();
    EXPECT_EQ(banner, "This hall is already booked.");
    EXPECT_EQ(snackText(), "older");
}

TEST_F(Operation, TheTaskIsAwaitedAndNothingIsTouchedOnceTheContextIsGone) {
    auto* page = new QWidget(&ui.root());
    auto* save = new AppButton(AppButton::Kind::lesser, {}, "Save", page);
    page->show();
    Gate gate;
    bool ended = false;
    bool result = true;
    auto watch = [](QCoro::Task<bool> task, bool* out, bool* done) -> QCoro::Task<void> {
        *out = co_await std::move(task);
        *done = true;
    };
    auto watching = watch(run_operation(page, save,
                                        through(gate, std::make_exception_ptr(StorageError(
                                                          "Tessaly could not save your changes.")))),
                          &result, &ended);
    delete page; // the screen closed while its save ran
    EXPECT_FALSE(ended);
    gate.open();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(result);
    EXPECT_EQ(SnackBar::current(&ui.root()), nullptr);
}

TEST_F(Operation, TheFocusComesBackToTheControlAfterwards) {
    auto* other = new AppButton(AppButton::Kind::lesser, {}, "Other", &ui.root());
    other->move(300, 200);
    other->show();
    ui.root().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.root()));
    Gate gate;
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    start_operation(&ui.root(), button, through(gate));
    EXPECT_FALSE(button->hasFocus()); // a disabled control can't hold it
    gate.open();
    EXPECT_TRUE(button->hasFocus());

    // Unless the user has moved on meanwhile.
    Gate second;
    start_operation(&ui.root(), button, through(second));
    other->setFocus(Qt::TabFocusReason);
    second.open();
    EXPECT_TRUE(other->hasFocus());
}

} // namespace
} // namespace tessaly::test
