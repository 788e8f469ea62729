#pragma once

#include "ui/shell/navigation_rail.h"

#include <functional>
#include <vector>

class QVBoxLayout;

namespace tessaly {

// The side drawer of narrow windows: a panel at the start edge over a dimmed page, with one row
// per destination. Choosing a row closes the drawer, then selects it; so does the current one.
class NavigationDrawer : public QWidget {
public:
    NavigationDrawer(std::function<void(int)> onSelect, QWidget* parent);

    void setEntries(std::vector<NavigationEntry> entries, int selected);
    void open();
    void close();
    bool isOpen() const { return isVisible(); }
    const std::vector<NavigationItem*>& items() const { return items_; }
    QWidget* panel() const { return panel_; }

    static constexpr int panelWidth = 320;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePanel();

    std::function<void(int)> onSelect_;
    QWidget* panel_;
    QVBoxLayout* rows_;
    std::vector<NavigationItem*> items_;
};

} // namespace tessaly
