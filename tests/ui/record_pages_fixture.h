#pragma once

#include "records/app_controller.h"
#include "tests/ui/ui_fixture.h"
#include "ui/shell/page_stack.h"
#include "ui/shell/page_stack_page.h"

#include <QSize>
#include <QStringList>
#include <memory>
#include <string>

namespace tessaly::test {

// The hall business in a window, the clock on 5 March 2026, with the record pages' hooks in
// place (list rows open the detail page, record actions ask through the quick form).
class RecordPagesFixture {
public:
    explicit RecordPagesFixture(QSize size = {1280, 720}, const AppDefinition* definition = nullptr);
    ~RecordPagesFixture();

    UiFixture& ui() { return *ui_; }
    AppController& controller() { return ui_->controller(); }
    RecordStore& store() { return ui_->controller().store(); }
    QWidget& window();

    // Inserts a record straight into the store (numbered when a prefix is given) and saves.
    std::string add(const std::string& table, json::object values, const char* prefix = nullptr);
    // A hall, a menu and a confirmed booking of 100 guests on 20 March 2026.
    std::string addBooking(json::object values = {});

    PageStack* stack() { return PageStack::find(&window()); }
    StackPage* top() { return stack() ? stack()->top() : nullptr; }
    template <class T> T* topAs() { return dynamic_cast<T*>(top()); }
    int depth() { return stack() ? stack()->depth() : 0; }

    std::string hallId;
    std::string menuId;

private:
    std::unique_ptr<UiFixture> ui_;
};

// Waits until the condition holds (events keep running meanwhile); false after the time-out.
bool wait_for(const std::function<bool()>& condition, int timeoutMs = 3000);

// Presses a key on the widget that has the focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Answers the next modal dialog with the button of that label once it shows, and keeps what it
// showed: the title and text of one of the program's own dialogs, then the labels of its buttons.
std::shared_ptr<QStringList> answer_dialog(const QString& buttonLabel);

} // namespace tessaly::test
