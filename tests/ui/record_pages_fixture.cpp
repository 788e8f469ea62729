/*
 * Sets up the surroundings of a page test: a clock fixed on 5 March 2026, the interface on a given
 * definition or else the hall one, and the hooks by which pages open others. Added records are
 * saved and settled before their id is returned, so an open page already knows them. The free
 * functions wait for conditions, send keys to the focused widget and answer modal dialogs from a
 * timer.
 */
#include "tests/ui/record_pages_fixture.h"

#include "platform/clock.h"
#include "records/hall/booking_rules.h"
#include "records/hall/hall_definition.h"
#include "tests/support/async.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/editor/quick_form.h"
#include "ui/records/record_list_tile.h"
#include "ui/records/record_pages.h"
#include "ui/root/root_app.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/text_view.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaly::test {

RecordPagesFixture::RecordPagesFixture(QSize size, const AppDefinition* definition) {
    using namespace std::chrono;
    // Comes before the interface, so that whatever is built there already sees the fixed date.
    set_app_clock(std::make_shared<FixedClock>(Date{year{2026}, March, day{5}}));
    ui_ = std::make_unique<UiFixture>(definition ? *definition : hall_definition(), size);
    install_record_page_hooks(controller());
    edit_values_hook() = show_quick_form_dialog;
}

RecordPagesFixture::~RecordPagesFixture() {
    // The interface goes first, while its hooks and the clock are still in place.
    ui_.reset();
    open_record_hook() = nullptr;
    edit_values_hook() = nullptr;
    set_app_clock(nullptr);
}

QWidget& RecordPagesFixture::window() {
    return ui_->root();
}

std::string RecordPagesFixture::add(const std::string& table, json::object values, const char* prefix) {
    std::optional<std::string> p;
    // A null pointer must not reach std::string, so it becomes an empty optional instead: a record
    // without a prefix.
    if (prefix) p = prefix;
    std::string id = seed_insert_record(store(), table, values, p).id;
    run(controller().saveDirtyTables());
    settle();
    return id;
}

std::string RecordPagesFixture::addBooking(json::object values) {
    // Made once per fixture and shared by later bookings. Their charge and rate match those in the
    // booking below.
    if (hallId.empty()) hallId = add("halls", {{"name", "Grand hall"}, {"capacity", 300}, {"charge", 50000}});
    if (menuId.empty()) menuId = add("menus", {{"name", "Royal menu"}, {"rate", 1500}});
    json::object booking{{"customer", "Sana Malik"},
                         {"phone", "0300 1234567"},
                         {"hall", hallId},
                         {"date", "2026-03-20"},
                         {"slot", "Dinner"},
                         {"event", "Wedding"},
                         {"guests", 100},
                         {"menu", menuId},
                         {"rate", 1500},
                         {"hallcharge", 50000},
                         {"status", "Confirmed"}};
    // The caller's values win: {"guests", 200} replaces the 100, and fields not named keep their
    // defaults.
    for (const auto& kv : values)
        booking[kv.key()] = kv.value();
    return add("bookings", booking, "BK-");
}

bool wait_for(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

void press(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    EXPECT_NE(target, nullptr) << "nothing has the focus";
    if (!target) return;
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Call it before the action that opens the dialog, which may block until closed. The list is
// filled later and stays empty if no dialog comes.
std::shared_ptr<QStringList> answer_dialog(const QString& buttonLabel) {
    // Polls for the dialog; the timer deletes itself once it answered or gave up.
    auto shown = std::make_shared<QStringList>();
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, buttonLabel, shown, tries] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->deleteLater();
            // Stopped before the click, which may open another dialog that a further tick would
            // answer too.
            timer->stop();
            if (auto* dialog = dynamic_cast<AppDialog*>(modal))
                *shown << dialog->titleView()->text() << dialog->textView()->text();
            for (AppButton* b : children_of<AppButton>(modal))
                *shown << b->text();
            for (AppButton* b : children_of<AppButton>(modal))
                if (b->text() == buttonLabel) {
                    // The click may destroy the dialog and its buttons, so the loop ends here.
                    b->click();
                    return;
                }
            modal->close(); // no such answer: leave it without one
            return;
        }
        // The safety stop: a dialog that never shows ends the wait after a few seconds.
        if (++*tries >= 300) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return shown;
}

} // namespace tessaly::test
