/*
 * Checks what happens to a control, its keyboard focus and the failure text while an asynchronous
 * operation runs and after it ends. Each test hands start_operation or run_operation a coroutine
 * that parks on a Gate, looks at or changes the widgets meanwhile, and then opens the gate.
 * Opening resumes the coroutine on the caller's own stack, so the effects can be checked on the
 * very next line, with no event loop turn. A Gate is a local of the test and is held by address,
 * so it has to outlive the operation that waits on it.
 */
#include "records/errors.h"
#include "tests/ui/ui_fixture.h"
#include "ui/root/root_app.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <coroutine>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// An operation that waits until the test lets it end, with or without a failure.
struct Gate {
    // One slot only: a second coroutine suspending here would overwrite the first, which would
    // then never resume. So a gate serves one waiting operation.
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
        // The slot is emptied before resuming, so a second open() finds a null handle and does not
        // resume a finished coroutine. resume() returns once the coroutine has ended or suspended
        // again.
        if (std::coroutine_handle<> h = std::exchange(waiting, {})) h.resume();
    }
};

// The parameters are copied into the coroutine frame, so the failure stays alive across the
// suspension; of the gate only the address is copied. A null failure means success.
QCoro::Task<void> gated(Gate* gate, std::exception_ptr failure) {
    ++gate->started;
    co_await Gate::Wait{gate};
    if (failure) std::rethrow_exception(failure);
}

// The lambda is no coroutine itself, it only calls gated(), so the returned function may be
// destroyed while the task is still suspended.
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

    // Declared before ui, which is built from it: members are initialised in declaration order.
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
    // A direct call goes round the disabled button, so here start_operation itself has to refuse:
    // gate.started stays 1.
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
    // Only an error that carries a sentence for the user is quoted; a StorageError with an empty
    // one falls back to the general text. The int 42 derives from no exception class, so a handler
    // for std::exception alone would miss it.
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
        // A new gate each turn, because opened never goes back to false: a used gate would let the
        // next operation run through without waiting.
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
    // Leaves a hidden bar whose message can still be read, so a failure sent to the snack bar
    // would replace "older" in the last check.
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
    // Deletes the save button too, as a child of the page. When the gate opens, both the context
    // and the control are gone, and the failure must reach no snack bar.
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

// A page with a back control and a row of three buttons, which an operation may rebuild.
struct RowPage {
    // Owned by its parent widget, not by this struct. Tests delete it by hand, after which find()
    // must not be called.
    QWidget* page;
    QWidget* row = nullptr;

    explicit RowPage(QWidget* parent)
        : page(new QWidget(parent)) {
        page->setGeometry(0, 0, 600, 200);
        auto* layout = new QHBoxLayout(page);
        // Stands outside the row and so survives build(); it is the control left when the new row
        // holds none of the old names.
        layout->addWidget(button("back", page));
        build({"first", "act", "next"});
        page->show();
        settle();
    }
    static AppButton* button(const QString& name, QWidget* parent) {
        auto* b = new AppButton(AppButton::Kind::lesser, {}, name, parent);
        b->setObjectName(name);
        return b;
    }
    // The row made anew with these buttons, as a page rebuilt after a change does.
    void build(const QStringList& names) {
        if (row) {
            // Deletion waits for the event loop, so the old buttons stay in the tree for a while
            // under the same names. Hiding the row makes find() skip them.
            row->hide();
            row->deleteLater();
        }
        row = new QWidget(page);
        auto* layout = new QHBoxLayout(row);
        for (const QString& name : names) {
            // Each in a holder of its own, so that one can be disabled alone with its holder.
            auto* holder = new QWidget(row);
            (new QHBoxLayout(holder))->addWidget(button(name, holder));
            layout->addWidget(holder);
        }
        page->layout()->addWidget(row);
        row->show();
    }
    AppButton* find(const QString& name) const {
        for (AppButton* b : children_of<AppButton>(page))
            if (b->objectName() == name && b->isVisible()) return b;
        return nullptr;
    }
};

TEST_F(Operation, WhenItsControlIsGoneTheFocusGoesToTheOneInItsPlace) {
    struct Case {
        const char* name;
        std::function<void(RowPage&)> during;
        QString focused; // the name of the control that has the focus afterwards
    };
    // The row is first, act, next, and act holds the focus. Without it the focus goes to the
    // neighbour after it, failing that to the one before, and failing that to back. "other" is new
    // in the row and does not get it.
    const std::vector<Case> cases = {
        {"still there", [](RowPage&) {}, "act"},
        {"hidden", [](RowPage& p) { p.find("act")->hide(); }, "next"},
        {"deleted", [](RowPage& p) { delete p.find("act")->parentWidget(); }, "next"},
        {"disabled for good", [](RowPage& p) { p.find("act")->parentWidget()->setEnabled(false); }, "next"},
        {"built anew",
         [](RowPage& p) {
             p.build({"first", "act", "next"});
         },
         "act"},
        {"built anew without it",
         [](RowPage& p) {
             p.build({"first", "next"});
         },
         "next"},
        {"built anew, the last one gone", [](RowPage& p) { p.build({"first"}); }, "first"},
        {"built anew with none of them", [](RowPage& p) { p.build({"other"}); }, "back"},
    };
    ui.root().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.root()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowPage page(&ui.root());
        page.find("act")->setFocus(Qt::TabFocusReason);
        Gate gate;
        start_operation(page.page, page.find("act"), through(gate));
        c.during(page);
        gate.open();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus->isVisible());
        EXPECT_EQ(focus->objectName(), c.focused);
        // The name alone could match a button of the replaced row; find() returns only a visible
        // one, so this shows that the new button has the focus.
        EXPECT_EQ(page.find(c.focused), focus);
        delete page.page;
    }

    // With the whole page gone, a control of the window around it takes the keyboard.
    auto* page = new RowPage(&ui.root());
    page->find("act")->setFocus(Qt::TabFocusReason);
    Gate gate;
    start_operation(page->page, page->find("act"), through(gate));
    delete page->page;
    delete page;
    gate.open();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(QApplication::focusWidget()->isVisible());
}

TEST_F(Operation, TheFocusComesBackAlsoWhenTheWindowWasAwayMeanwhile) {
    // A dialog of the operation (a file dialog) took the keyboard; when the window is active
    // again, Qt puts the focus on its first control for want of one: that is not the user's
    // choice, and the control gets it back at the end.
    ui.root().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.root()));
    Gate gate;
    button->setFocus(Qt::TabFocusReason);
    start_operation(&ui.root(), button, through(gate));
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&ui.root());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Makes sure the focus really went elsewhere, or the last check would show nothing. The
    // disabled button could not take it back by itself.
    EXPECT_NE(QApplication::focusWidget(), button);
    gate.open();
    EXPECT_EQ(QApplication::focusWidget(), button);
}

} // namespace
} // namespace tessaly::test
