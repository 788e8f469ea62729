// The window used with the keyboard alone: Enter on buttons, visible focus rings, Tab in reading
// order, focus kept across a change of language, the drawer holding the focus, and the header
// mirrored in right-to-left languages.

#include "platform/secure_storage.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dashboard/home_screen.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/dialogs/dialog_focus_return.h"
#include "ui/root/root_app.h"
#include "ui/shell/app_header.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/language_menu_button.h"
#include "ui/shell/navigation_drawer.h"
#include "ui/shell/page_stack.h"
#include "ui/shell/page_stack_page.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/focus.h"
#include "ui/widgets/operation.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCoroTimer>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

QWidget* focused() {
    return QApplication::focusWidget();
}

void activate(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A key pressed where the keyboard is: on the focused control, or the window when none is.
void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(focused() ? focused() : &window, key, modifiers);
    settle();
}

bool inside(const QWidget* part, const QWidget* w) {
    return part && w && (part == w || part->isAncestorOf(w));
}

TEST(Keyboard, EnterAndReturnPressEveryKindOfButton) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    activate(ui.root());
    HomeShell* shell = ui.root().shell();
    AppButton main(AppButton::Kind::main, "add", "Main", &ui.root());
    AppButton lesser(AppButton::Kind::lesser, "auto_awesome", "Lesser", &ui.root());
    IconButton icon("menu", "Open navigation menu", &ui.root());
    std::vector<QAbstractButton*> buttons = {&main, &lesser, &icon, shell->rail()->items()[1]};
    for (QAbstractButton* b : buttons) {
        SCOPED_TRACE(b->text().isEmpty() ? b->toolTip().toStdString() : b->text().toStdString());
        b->show();
        int clicks = 0;
        auto connection = QObject::connect(b, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        b->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(b->hasFocus());
        QTest::keyClick(b, Qt::Key_Return);
        EXPECT_EQ(clicks, 1);
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicks, 2);
        QTest::keyClick(b, Qt::Key_Space);
        EXPECT_EQ(clicks, 3);
        // Holding Enter down presses once, not once per repeat.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(b, &repeat);
        EXPECT_EQ(clicks, 3);
        QObject::disconnect(connection);
    }
}

// Pixels that change clearly between two renderings of a control.
int changed_pixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())});
            n += d >= 96;
        }
    return n;
}

TEST(Keyboard, EveryButtonStyleShowsAFocusRing) {
    AppDefinition definition = venue_definition();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UiFixture ui(definition, {1280, 720}, dark);
        QTest::qWait(RootApp::themeTransitionMs + 50);
        activate(ui.root());
        HomeShell* shell = ui.root().shell();
        AppButton main(AppButton::Kind::main, "add", "Start with my own records", &ui.root());
        AppButton lesser(AppButton::Kind::lesser, "auto_awesome", "Try with sample data", &ui.root());
        auto expectRings = [&ui](const std::vector<QWidget*>& controls) {
            for (QWidget* control : controls) {
                SCOPED_TRACE(control->accessibleName().toStdString());
                control->show();
                settle();
                ui.root().setFocus(Qt::OtherFocusReason);
                QImage plain = control->grab().toImage();
                ui.root().setAttribute(Qt::WA_KeyboardFocusChange);
                control->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(control->hasFocus());
                QImage ringed = control->grab().toImage();
                EXPECT_GE(changed_pixels(plain, ringed), 100);
            }
        };
        // The selected rail entry has its ring on its tinted pill; the others on the page.
        expectRings({&main, &lesser, shell->header()->languageButton(), shell->rail()->items()[0],
                     shell->rail()->items()[1]});
        ui.resize(1000); // the narrow rail
        expectRings({shell->rail()->items()[0], shell->rail()->items()[1]});
        ui.resize(800); // the drawer
        shell->header()->drawerButton()->click();
        settle();
        expectRings({shell->drawer()->items()[0], shell->drawer()->items()[1]});
    }
}

TEST(Keyboard, AConfirmationShowsTheRingOnItsSafeButtonFromTheStart) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    activate(ui.root());
    int changed = -1;
    QString focusedLabel;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<AppDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        std::vector<AppButton*> buttons = children_of<AppButton>(dialog);
        ASSERT_EQ(buttons.size(), 2u);
        AppButton* safe = buttons[0];
        if (auto* button = dynamic_cast<AppButton*>(focused())) focusedLabel = button->text();
        QImage ringed = safe->grab().toImage();
        buttons[1]->setFocus(Qt::OtherFocusReason);
        QImage plain = safe->grab().toImage();
        changed = changed_pixels(plain, ringed);
        dialog->reject();
    });
    auto asking = confirm_dialog(&ui.root(), "Discard changes?", "What you entered here will be lost.",
                                 "Keep editing", "Discard");
    EXPECT_FALSE(run(std::move(asking)));
    EXPECT_EQ(focusedLabel, "Keep editing");
    EXPECT_GE(changed, 100);
}

// The part of the main frame that holds a control.
enum class Part { header, navigation, page, other };
Part part_of(HomeShell& shell, const QWidget* w) {
    if (inside(shell.header(), w)) return Part::header;
    if (inside(shell.rail(), w)) return Part::navigation;
    if (inside(shell.page(), w)) return Part::page;
    return Part::other;
}

// The controls that Tab visits from nothing focused, once round.
std::vector<QWidget*> tab_round(UiFixture& ui, Qt::KeyboardModifiers modifiers = {}) {
    if (focused()) focused()->clearFocus();
    std::vector<QWidget*> seen;
    for (int i = 0; i < 40; ++i) {
        press(ui.root(), Qt::Key_Tab, modifiers);
        if (!seen.empty() && focused() == seen.front()) break;
        seen.push_back(focused());
    }
    return seen;
}

TEST(Keyboard, TabRunsHeaderNavigationPageAndNeverStopsAtAFrame) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    activate(ui.root());
    HomeShell& shell = *ui.root().shell();
    auto expectReadingOrder = [&](const std::vector<QWidget*>& round, std::vector<Part> parts) {
        std::vector<Part> visited;
        for (QWidget* w : round) {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(dynamic_cast<QAbstractScrollArea*>(w), nullptr) << "a scroll area took the focus";
            if (visited.empty() || visited.back() != part_of(shell, w)) visited.push_back(part_of(shell, w));
        }
        EXPECT_EQ(visited, parts);
    };

    std::vector<QWidget*> round = tab_round(ui);
    expectReadingOrder(round, {Part::header, Part::navigation, Part::page});
    ASSERT_EQ(round.size(), 1u + 6u + 2u); // the language; six destinations; the two starting buttons
    EXPECT_EQ(round[0], shell.header()->languageButton());
    EXPECT_EQ(round[7]->objectName(), "own-records");
    EXPECT_EQ(round[8]->objectName(), "sample-data");
    std::vector<QWidget*> back = tab_round(ui, Qt::ShiftModifier);
    EXPECT_EQ(std::vector<QWidget*>(back.rbegin(), back.rend()), round);

    // No page's frame is a stop either (the reports list holds two).
    shell.select(4);
    settle();
    expectReadingOrder(tab_round(ui), {Part::header, Part::navigation, Part::page});
    shell.select(0);
    settle();

    // The header and the rail are built again across 900 pixels; the order holds.
    ui.resize(800);
    expectReadingOrder(tab_round(ui), {Part::header, Part::page});
    ui.resize(1280);
    expectReadingOrder(tab_round(ui), {Part::header, Part::navigation, Part::page});
}

TEST(Keyboard, TabInTheHostsWindowStartsAtTheHeaderToo) {
    // The program's window holds the root view in a layout of its own: a first Tab with nothing
    // focused is Qt's, along the focus chain, also after the header was built again.
    AppDefinition definition = venue_definition();
    TempDataHome home;
    AppController controller(definition, home.root());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new RootApp(controller, std::make_shared<FixedSystemTheme>(false));
    layout->addWidget(root);
    window.resize(1280, 720);
    window.show();
    activate(window);
    run(controller.startUp()); // as the program does: the window first, then the data
    settle();
    for (int width : {800, 1280}) {
        SCOPED_TRACE(width);
        window.resize(width, 720);
        settle();
        if (focused()) focused()->clearFocus();
        QTest::keyClick(&window, Qt::Key_Tab);
        settle();
        HomeShell& shell = *root->shell();
        QWidget* first = width >= 900 ? static_cast<QWidget*>(shell.header()->languageButton())
                                      : shell.header()->drawerButton();
        EXPECT_EQ(focused(), first);
    }
    delete root;
    Translations::instance().reset();
}

TEST(Keyboard, WithAPageOnTopTabFromNowhereGoesIntoThePage) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    activate(ui.root());
    auto* page = new StackPage("A page");
    auto* body = new QWidget;
    auto* button = new AppButton(AppButton::Kind::lesser, {}, "On the page", body);
    (new QVBoxLayout(body))->addWidget(button);
    page->setBody(body);
    PageStack::of(&ui.root())->push(page);
    settle();
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        if (focused()) focused()->clearFocus();
        press(ui.root(), Qt::Key_Tab, modifiers);
        EXPECT_TRUE(inside(page, focused()));
    }
    page->finish(false);
    settle();
}

TEST(Keyboard, TheFocusStaysOnItsControlThroughALanguageChange) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    activate(ui.root());
    HomeShell& shell = *ui.root().shell();

    dynamic_cast<HomeScreen*>(shell.page())
        ->content()
        ->findChild<QWidget*>("sample-data")
        ->setFocus(Qt::TabFocusReason);
    run(set_ui_language("ar"));
    settle();
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName(), "sample-data");
    EXPECT_EQ(dynamic_cast<QAbstractButton*>(focused())->text(), QString::fromUtf8("جرّب ببيانات نموذجية"));

    NavigationItem* rooms = shell.rail()->items()[2];
    rooms->setFocus(Qt::TabFocusReason);
    run(set_ui_language("en"));
    settle();
    EXPECT_EQ(focused(), rooms);
    EXPECT_EQ(rooms->text(), "Rooms");
}

// A keyring that takes its time to store the choice, while the page is rebuilt in the new language.
class SlowSecureStorage : public MemorySecureStorage {
public:
    QCoro::Task<void> write(std::string key, std::string value) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        values[key] = std::move(value);
    }
};

TEST(Keyboard, ChosenFromItsMenuTheLanguageButtonKeepsTheFocus) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition, {800, 600}); // no rail: the next control is on the page
    activate(ui.root());
    auto slow = std::make_shared<SlowSecureStorage>();
    Translations::instance().secureStore = slow;
    LanguageMenuButton* language = ui.root().shell()->header()->languageButton();
    language->setFocus(Qt::TabFocusReason);
    language->menu()->actions()[1]->trigger(); // Arabic
    EXPECT_TRUE(operation_running(language));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !operation_running(language); }, 2000));
    settle();
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "ar");
    EXPECT_EQ(slow->values[languageStorageKey], "ar");
    EXPECT_EQ(focused(), language);
    EXPECT_EQ(language->toolTip(), QString::fromUtf8("اللغة"));
}

TEST(Keyboard, TheDrawerTakesTheFocusHoldsItAndGivesItBack) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition, {800, 600});
    activate(ui.root());
    HomeShell& shell = *ui.root().shell();
    NavigationDrawer* drawer = shell.drawer();
    IconButton* opener = shell.header()->drawerButton();
    ASSERT_NE(opener, nullptr);
    std::vector<QWidget*> round = tab_round(ui);
    ASSERT_FALSE(round.empty());
    EXPECT_EQ(round.front(), opener);
    opener->setFocus(Qt::TabFocusReason);

    press(ui.root(), Qt::Key_Return);
    ASSERT_TRUE(drawer->isOpen());
    EXPECT_EQ(focused(), drawer->items()[0]); // the selected destination
    // Tab and Shift+Tab go round the rows; nothing behind the scrim is reached.
    std::set<QWidget*> reached;
    for (int i = 0; i < 14; ++i) {
        press(ui.root(), Qt::Key_Tab, i < 9 ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_TRUE(inside(drawer, focused()));
        reached.insert(focused());
    }
    EXPECT_EQ(reached.size(), drawer->items().size());

    press(ui.root(), Qt::Key_Escape);
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_EQ(focused(), opener);

    // Choosing a row with Enter closes the drawer, selects it and gives the focus back too.
    press(ui.root(), Qt::Key_Space);
    ASSERT_TRUE(drawer->isOpen());
    press(ui.root(), Qt::Key_Tab);
    press(ui.root(), Qt::Key_Tab);
    EXPECT_EQ(focused(), drawer->items()[2]);
    press(ui.root(), Qt::Key_Return);
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_EQ(shell.selectedIndex(), 2);
    EXPECT_EQ(focused(), shell.header()->drawerButton());
}

TEST(Keyboard, AcrossRailAndDrawerTheFocusStaysInTheHeaderOrTheNavigation) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    activate(ui.root());
    HomeShell& shell = *ui.root().shell();
    shell.select(1);
    settle();
    // On a navigation entry: the drawer's button stands for the navigation on a narrow window,
    // the selected entry on a wide one.
    shell.rail()->items()[2]->setFocus(Qt::TabFocusReason);
    ui.resize(800);
    EXPECT_EQ(focused(), shell.header()->drawerButton());
    ui.resize(1280);
    ASSERT_NE(shell.rail(), nullptr);
    EXPECT_EQ(focused(), shell.rail()->items()[1]);
    // In the open drawer: the selected entry of the rail.
    ui.resize(800);
    shell.header()->drawerButton()->click();
    settle();
    ASSERT_TRUE(shell.drawer()->isOpen());
    ui.resize(1280);
    EXPECT_FALSE(shell.drawer()->isOpen());
    EXPECT_EQ(focused(), shell.rail()->items()[1]);
    // On the language button: the language button of the header built anew.
    for (int width : {800, 1280}) {
        SCOPED_TRACE(width);
        shell.header()->languageButton()->setFocus(Qt::TabFocusReason);
        ui.resize(width);
        EXPECT_EQ(focused(), shell.header()->languageButton());
    }
    // On the page: it stays where it was.
    QWidget* onPage = tab_stops_in(shell.page()).front();
    onPage->setFocus(Qt::TabFocusReason);
    ui.resize(800);
    EXPECT_EQ(focused(), onPage);
}

TEST(Keyboard, TheHeaderKeepsItsStartMarginInRightToLeft) {
    AppDefinition definition = venue_definition();
    for (int width : {1280, 800}) {
        SCOPED_TRACE(width);
        UiFixture ui(definition, {width, 720});
        AppHeader* header = ui.root().shell()->header();
        // Wide: the mark 20 pixels from the start edge; narrow: the drawer button 8 pixels from it.
        QWidget* first = width >= 900 ? static_cast<QWidget*>(children_of<ProductMark>(header).front())
                                      : header->drawerButton();
        const int margin = width >= 900 ? 20 : 8;
        EXPECT_EQ(first->geometry().left(), margin);

        run(set_ui_language("ar"));
        settle();
        header = ui.root().shell()->header();
        first = width >= 900 ? static_cast<QWidget*>(children_of<ProductMark>(header).front())
                             : header->drawerButton();
        EXPECT_EQ(header->width() - 1 - first->geometry().right(), margin);
        run(set_ui_language("ur"));
        settle();
        EXPECT_EQ(header->width() - 1 - first->geometry().right(), margin);
    }
}

} // namespace
} // namespace tessaly::test

namespace tessaly::test {
namespace {

// Without a window manager nobody activates the window under a dialog that closed: the program
// does, so the keyboard reaches the control that opened the dialog again.
TEST(Keyboard, AClosedDialogGivesTheKeyboardBackToTheWindowUnderIt) {
    install_dialog_focus_return();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* opener = new AppButton(AppButton::Kind::lesser, "add", "Open", &window);
    layout->addWidget(opener);
    window.show();
    activate(window);
    opener->setFocus();
    auto* dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    activate(*dialog);
    dialog->close();
    QApplication::setActiveWindow(nullptr); // what a bare X server leaves behind
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000));
    EXPECT_EQ(focused(), opener);
}

} // namespace
} // namespace tessaly::test
