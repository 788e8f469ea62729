#pragma once

#include "ui/shell/shell_page.h"

#include <functional>

class QScrollArea;

namespace tessaly {

class AppController;
class DashboardSection;
class HeroCard;
class StatTileGrid;

// The dashboard: on a first run a welcome with two ways to begin, then the business's figures
// and its lists. Everything is computed afresh from the store at each rebuild.
class HomeScreen : public ShellPage {
public:
    HomeScreen(AppController& controller, std::function<void(int)> onNavigate, QWidget* parent = nullptr);

    void rebuild() override;

    // Parts of the current build, for tests; nullptr when not shown.
    HeroCard* welcome() const { return welcome_; }
    StatTileGrid* tileGrid() const { return grid_; }
    const std::vector<DashboardSection*>& sections() const { return sections_; }
    QWidget* content() const;

    // True while every table of the definition is empty.
    static bool isFirstRun(const AppController& controller);

private:
    AppController& controller_;
    std::function<void(int)> onNavigate_;
    QScrollArea* scroll_;
    HeroCard* welcome_ = nullptr;
    StatTileGrid* grid_ = nullptr;
    std::vector<DashboardSection*> sections_;
};

} // namespace tessaly
