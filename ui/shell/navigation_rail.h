#pragma once

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tessaly {

// One entry of the navigation: an icon and a label.
struct NavigationEntry {
    QString label;
    QString icon;
};

// An entry of the rail or the drawer, drawn as Material's navigation items: a rounded indicator
// behind the selected one.
class NavigationItem : public QAbstractButton {
public:
    enum class Shape { railNarrow, railExtended, drawer };

    NavigationItem(const NavigationEntry& entry, Shape shape, QWidget* parent = nullptr);
    const QString& iconName() const { return icon_; }
    Shape shape() const { return shape_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;
    void setLabel(const QString& label);
    // The label as the narrow rail breaks it under the icon: whole, on as many lines as it needs.
    QStringList labelLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString icon_;
    Shape shape_;
    bool selected_ = false;
};

// The navigation beside the page on wide windows: narrow with labels under the icons, or
// extended with the labels beside them. The entries scroll when the window is too short for them.
class NavigationRail : public QWidget {
public:
    NavigationRail(std::vector<NavigationEntry> entries, int selected, bool extended,
                   std::function<void(int)> onSelect, QWidget* parent = nullptr);
    bool isExtended() const { return extended_; }
    void setExtended(bool extended);
    int selected() const { return selected_; }
    void setSelected(int index);
    // New labels (another language) on the same entries keep the items, and with them the focus.
    void setEntries(std::vector<NavigationEntry> entries);
    const std::vector<NavigationItem*>& items() const { return items_; }
    QScrollArea* scroller() const { return scroll_; }

    // The rail's width without a scroll bar; one that shows widens the rail by its own width.
    static constexpr int narrowWidth = 88;
    static constexpr int extendedWidth = 240;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fitWidth();

    std::vector<NavigationEntry> entries_;
    int selected_;
    bool extended_;
    std::function<void(int)> onSelect_;
    QScrollArea* scroll_;
    QVBoxLayout* layout_;
    std::vector<NavigationItem*> items_;
};

} // namespace tessaly
