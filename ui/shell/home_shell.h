#pragma once

#include "records/listeners.h"
#include "ui/shell/navigation_rail.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace tessaly {

class AppController;
class AppHeader;
class Divider;
class NavigationDrawer;
class ShellPage;

// One section of the main frame; made anew at every build.
struct ShellDestination {
    QString label; // already translated
    QString icon;
    std::function<ShellPage*()> buildPage;
};

// The main frame: the header, the navigation between the sections and the selected section's
// page. From 900 logical pixels of width a rail stands beside the page (extended from 1200);
// narrower windows open the navigation as a side drawer.
class HomeShell : public QWidget {
public:
    explicit HomeShell(AppController& controller, QWidget* parent = nullptr);
    ~HomeShell() override;

    static constexpr int wideFrom = 900;
    static constexpr int extendedFrom = 1200;

    std::vector<ShellDestination> destinations();
    void select(int index);
    int selectedIndex() const { return selectedIndex_; }
    // Relabels everything after a change of language; the selected section stays.
    void retranslate();
    // The controls that Tab visits, in order: the header's, the navigation's, the page's; only
    // the drawer's while it is open.
    std::vector<QWidget*> tabOrder() const;
    bool moveFocus(bool next);

    bool isWide() const { return wide_; }
    AppHeader* header() const { return header_; }
    NavigationRail* rail() const { return rail_; }
    NavigationDrawer* drawer() const { return drawer_; }
    ShellPage* page() const { return page_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::vector<NavigationEntry> entries(const std::vector<ShellDestination>& destinations) const;
    void buildFrame();
    void buildPage(std::vector<ShellDestination>& destinations);
    void openDrawer();

    AppController& controller_;
    int selectedIndex_ = 0;
    bool wide_ = false;
    QVBoxLayout* layout_;
    QHBoxLayout* body_;
    AppHeader* header_ = nullptr;
    NavigationRail* rail_ = nullptr;
    Divider* divider_ = nullptr;
    NavigationDrawer* drawer_ = nullptr;
    ShellPage* page_ = nullptr;
    Listeners::Id controllerListener_ = 0;
};

} // namespace tessaly
