/*
 * Exercises the stack of full-window pages: how a pushed page takes over the window and the
 * keyboard, and how closing it hands the focus back and yields a true or false result. Tests
 * create a page with new, push it, let events run with settle() and send it clicks and keys.
 * finish(), Esc and the back control all end a page; closed() gives the result and is taken
 * beforehand, because a closed page is destroyed once events have run.
 */
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/root/root_app.h"
#include "ui/shell/app_header.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/language_menu_button.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/text_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// A page with two line edits, counting how often it was asked to leave.
class TwoFieldPage : public StackPage {
public:
    TwoFieldPage()
        : StackPage("A page with a title long enough to be cut somewhere near its end when the window is "
                    "narrow, which it is not always") {
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        // Qt's default tab order follows creation, so first comes before second; the Tab checks
        // count on it.
        first = new QLineEdit(body);
        second = new QLineEdit(body);
        layout->addWidget(first);
        layout->addWidget(second);
        setBody(body);
    }
    QLineEdit* first;
    QLineEdit* second;
};

// A page that takes its time to make, while clicks and a key wait for the window: posted to its
// button as they would arrive once the window answers again.
class SlowPage : public StackPage {
public:
    // The input is posted in the constructor, before the page is on the stack, so it already waits
    // in the queue when push() is called.
    explicit SlowPage(int makingMs) {
        button = new AppButton(AppButton::Kind::main, "add", "Save");
        button->setObjectName("save");
        setBody(button);
        QObject::connect(button, &QAbstractButton::clicked, button, [this] { ++clicks; });
        const QPointF at(10, 10);
        // Press and release make one click; the release carries no held button, as a real one
        // does. postEvent takes ownership of the events, so they are allocated with new.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                        Qt::NoModifier));
        // Space pressed and released on the button is the second click of the two.
        QCoreApplication::postEvent(button,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(button,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
        // Blocks without handling events; a wait that ran the event loop would deliver the posted
        // input too early.
        QTest::qSleep(makingMs);
    }
    AppButton* button;
    int clicks = 0;
};

TEST(PageStack, InputGivenWhileASlowPageWasMadeIsDroppedNotReplayed) {
    RecordPagesFixture f({1000, 700});
    struct Case {
        int makingMs;
        int clicks; // of the two that waited
    };
    // The extra 60 ms put the first page clearly over the limit, and both inputs are dropped. The
    // second takes no time, so the mouse click and the Space arrive and clicks is 2.
    for (Case c : {Case{PageStack::slowPageMs + 60, 0}, Case{0, 2}}) {
        SCOPED_TRACE(c.makingMs);
        auto* page = new SlowPage(c.makingMs);
        PageStack::of(&f.window())->push(page);
        settle();
        EXPECT_EQ(page->clicks, c.clicks);
        // What the user does on the page once it shows reaches it.
        EXPECT_EQ(QApplication::focusWidget(), page->button);
        QTest::mouseClick(page->button, Qt::LeftButton);
        // One click more in both cases, giving 1 and 3: the dropping ends with the input that had
        // waited.
        EXPECT_EQ(page->clicks, c.clicks + 1);
        page->finish(false);
        settle();
    }
}

TEST(PageStack, CoversTheFrameTakesTheFocusAndGivesItBack) {
    RecordPagesFixture f({1000, 700});
    QWidget* language = f.ui().root().shell()->header()->languageButton();
    language->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), language);

    auto* page = new TwoFieldPage;
    PageStack::of(language)->push(page);
    settle();
    EXPECT_EQ(f.depth(), 1);
    EXPECT_EQ(f.stack()->geometry(), f.window().rect());
    EXPECT_EQ(page->geometry(), f.window().rect());
    EXPECT_TRUE(f.ui().root().shell()->isVisible()); // the frame stays beneath
    EXPECT_EQ(QApplication::focusWidget(), page->first);
    EXPECT_TRUE(page->topBar()->titleView()->isElided() || page->topBar()->titleView()->width() > 0);

    // Tab goes round the page only: first, second, back, first.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->second);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->topBar()->backButton());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->first);
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), page->topBar()->backButton());

    // The window grows: the page follows.
    f.ui().resize(1200, 700);
    EXPECT_EQ(page->geometry(), f.window().rect());

    // Turns null when the page is destroyed; the raw pointer must not be used after the settle()
    // below.
    QPointer<StackPage> alive(page);
    auto closed = page->closed();
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(run(std::move(closed)));
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(f.depth(), 0);
    EXPECT_FALSE(f.stack()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), language);
}

TEST(PageStack, PagesStackAndCloseWithTheirResult) {
    RecordPagesFixture f;
    auto* lower = new TwoFieldPage;
    PageStack* stack = PageStack::of(&f.window());
    stack->push(lower);
    // Set on the second field, not the one a fresh page focuses, so its return later shows that
    // the page's own focus was remembered.
    lower->second->setFocus();
    auto* upper = new TwoFieldPage;
    stack->push(upper);
    settle();
    EXPECT_FALSE(lower->isVisible());
    EXPECT_TRUE(upper->isVisible());
    EXPECT_EQ(stack->top(), upper);

    auto upperClosed = upper->closed();
    upper->finish(true);
    upper->finish(false); // only the first counts
    EXPECT_TRUE(run(std::move(upperClosed)));
    settle();
    EXPECT_TRUE(lower->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), lower->second);

    // The back control leaves like Esc does.
    auto lowerClosed = lower->closed();
    lower->topBar()->backButton()->click();
    EXPECT_FALSE(run(std::move(lowerClosed)));
    EXPECT_EQ(stack->depth(), 0);
}

TEST(PageStack, EnterPressesTheFocusedButton) {
    RecordPagesFixture f;
    auto* page = new TwoFieldPage;
    int pressed = 0;
    auto* button = new AppButton(AppButton::Kind::main, {}, "Go");
    QObject::connect(button, &QAbstractButton::clicked, [&pressed] { ++pressed; });
    page->topBar()->addAction(button);
    PageStack::of(&f.window())->push(page);
    button->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    // With the focus in a field, Return must not fall through to "Go" as it would to a default
    // button.
    page->first->setFocus();
    press(Qt::Key_Return); // a text field is not a button
    EXPECT_EQ(pressed, 1);
    page->finish(false);
    settle();
}

TEST(PageStack, TheBackArrowPointsRightInRightToLeftLanguages) {
    RecordPagesFixture f;
    run(set_ui_language("ar"));
    settle();
    auto* page = new TwoFieldPage;
    PageStack::of(&f.window())->push(page);
    settle();
    IconButton* back = page->topBar()->backButton();
    EXPECT_EQ(back->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(icon_points(back->iconName()));
    // In right-to-left the back control stands at the right edge.
    EXPECT_GT(back->mapTo(&f.window(), QPoint(0, 0)).x(), f.window().width() / 2);
    page->finish(false);
    // The language is set by a free function, not through the fixture, so it is put back here for
    // the tests that follow in the process. Only EXPECT checks come before, so a failed one still
    // gets this far.
    run(set_ui_language("en"));
    settle();
}

} // namespace
} // namespace tessaly::test
