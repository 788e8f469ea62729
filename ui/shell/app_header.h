#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace tessaly {

class IconButton;
class LanguageMenuButton;
class TextView;
class UpdateButton;

struct HeaderAction {
    QString label; // already translated
    QString icon;  // packaged icon name
    std::function<void()> action;
};

// The top bar: the product's mark and name with the maker's line at the start; the update
// button, the language menu and the header actions at the end. Actions are icon buttons on
// wide windows and entries of a "More" menu on narrow ones.
class AppHeader : public QWidget {
public:
    // openDrawer: when given, a menu button before the mark opens the side drawer.
    AppHeader(const std::string& title, const std::string& icon, const std::string& slug,
              std::vector<HeaderAction> actions, bool wide, std::function<void()> openDrawer = {},
              QWidget* parent = nullptr);

    static constexpr int height = 64;

    // The hints in the current language; the controls stay, and with them the focus.
    void retranslate();

    IconButton* drawerButton() const { return drawerButton_; }
    const std::vector<IconButton*>& actionButtons() const { return actionButtons_; }
    IconButton* moreButton() const { return moreButton_; }
    QMenu* moreMenu() const { return moreMenu_; }
    LanguageMenuButton* languageButton() const { return languageButton_; }
    TextView* titleView() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconButton* drawerButton_ = nullptr;
    std::vector<IconButton*> actionButtons_;
    IconButton* moreButton_ = nullptr;
    QMenu* moreMenu_ = nullptr;
    LanguageMenuButton* languageButton_ = nullptr;
    TextView* title_ = nullptr;
};

// The product's mark: a rounded square in the brand colour with the icon in white.
class ProductMark : public QWidget {
public:
    explicit ProductMark(const QString& iconName, QWidget* parent = nullptr);
    static QColor colour() { return QColor(0x0681AE); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
};

} // namespace tessaly
