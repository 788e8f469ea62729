#pragma once

#include "ui/shell/navigation_rail.h"

#include <QPointer>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace tessaly {

// The side drawer of narrow windows: a panel at the start edge over a dimmed page, with one row
// per destination. Choosing a row closes the drawer, then selects it; so does the current one.
// Open, it holds the keyboard focus (Tab goes round its rows, Esc closes it); closed, it gives
// the focus back to where it was.
class NavigationDrawer : public QWidget {
public:
    NavigationDrawer(std::function<void(int)> onSelect, QWidget* parent);

    void setEntries(std::vector<NavigationEntry> entries, int selected);
    // Opens over the frame and focuses the selected row; the focused control before it gets the
    // focus back when the drawer closes.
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
    std::vector<NavigationEntry> entries_;
    std::vector<NavigationItem*> items_;
    QPointer<QWidget> returnFocus_;
};

} // namespace tessaly
