#pragma once

#include "platform/ui/system_theme.h"
#include "records/app_controller.h"
#include "records/definition.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_data_home.h"

#include <QSize>
#include <QWidget>
#include <memory>
#include <vector>

namespace tessaly {
class RootApp;
}

namespace tessaly::test {

// A venue business small enough to read at a glance: events (numbered, with a badge, a computed
// total and a list of upcoming ones on the dashboard), rooms, and notes that the dashboard never
// shows. `tiles` dashboard tiles; with `reports` one report.
AppDefinition venue_definition(int tiles = 4, bool reports = true);

// A loaded controller over a fresh data folder, English, the light system theme, and a root
// view of the given size shown offscreen.
class UiFixture {
public:
    explicit UiFixture(const AppDefinition& definition, QSize size = {1280, 720}, bool dark = false);
    ~UiFixture();

    AppController& controller() { return *controller_; }
    RootApp& root() { return *root_; }
    FixedSystemTheme& systemTheme() { return *theme_; }
    // Resizes the root view and lets the layouts settle.
    void resize(int width, int height = 720);
    // Adds a record straight to the store and tells the listeners, as a save would.
    void addRecord(const std::string& table, json::object values);

private:
    TempDataHome home_;
    std::unique_ptr<AppController> controller_;
    std::shared_ptr<FixedSystemTheme> theme_;
    std::unique_ptr<RootApp> root_;
};

// The widgets of type T inside a widget. (Our widgets carry no meta-object of their own, so
// QObject::findChildren<T*> would match every widget of their Qt base class.)
template <class T> std::vector<T*> children_of(const QWidget* within) {
    std::vector<T*> out;
    for (QWidget* w : within->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w)) out.push_back(t);
    return out;
}

// Lets posted events (deferred deletions, layout requests) run.
void settle();

} // namespace tessaly::test
