/*
 * Lays out the whole bar once, in the constructor, as a single row from start to end. Whether
 * there is a drawer button, and whether actions become buttons or menu entries, is settled there
 * for good; when the window crosses the wide limit, HomeShell puts a new header in place. After
 * that only hints change, through retranslate().
 */
#include "ui/shell/app_header.h"

#include "records/translation.h"
#include "ui/shell/language_menu_button.h"
#include "ui/shell/update_button.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/text_view.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace tessaly {

ProductMark::ProductMark(const QString& iconName, QWidget* parent)
    : QWidget(parent)
    , icon_(iconName) {
    setFixedSize(32, 32);
}

void ProductMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A new painter has a black pen, which would outline the square.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    // Centred by hand: 6 + 20 + 6 makes the 32 set in the constructor, so the two sizes have to
    // change together.
    paint_icon(painter, QRectF(6, 6, 20, 20), icon_, Qt::white);
}

AppHeader::AppHeader(const std::string& title, const std::string& icon, const std::string& slug,
                     std::vector<HeaderAction> actions, bool wide, std::function<void()> openDrawer,
                     QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    // The space at the start is an item, not a margin: a box layout mirrors its items in right to
    // left, but not its margins.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // With a drawer button the row starts with 8, the button, 8 and the mark; without one the mark
    // stands 20 from the edge.
    row->addSpacing(openDrawer ? 8 : 20);

    if (openDrawer) {
        drawerButton_ =
            new IconButton("menu", QString::fromStdString(translate("Open navigation menu")), this);
        connect(drawerButton_, &QAbstractButton::clicked, this, [openDrawer] { openDrawer(); });
        row->addWidget(drawerButton_);
        row->addSpacing(8);
    }
    row->addWidget(new ProductMark(icon_asset_name(icon), this));
    row->addSpacing(12);

    auto* names = new QWidget(this);
    auto* column = new QVBoxLayout(names);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = new TextView(QString::fromStdString(title), TextStyle::title, names);
    title_->setStyle(TextStyle::title, QFont::Bold);
    title_->setMaxLines(1);
    auto* maker = new TextView("by Velmora", TextStyle::small, names);
    maker->setColour(ColourRole::muted);
    maker->setMaxLines(1);
    column->addStretch(1);
    column->addWidget(title_);
    column->addWidget(maker);
    column->addStretch(1);
    // The names give way first when the bar is short of room.
    names->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // An explicit minimum takes the place of the one the two text views ask for, so the block can
    // shrink to 24 pixels.
    names->setMinimumWidth(24);
    row->addWidget(names, 0);
    row->addStretch(1);

    row->addWidget(new UpdateButton(slug, this));
    languageButton_ = new LanguageMenuButton(this);
    row->addWidget(languageButton_);
    if (wide) {
        for (HeaderAction& a : actions) {
            auto* button = new IconButton(a.icon, a.label, this);
            // The actions vector goes when the constructor ends, so the handler keeps its own copy
            // of the function. An empty one is skipped, as calling it would throw.
            connect(button, &QAbstractButton::clicked, this, [run = a.action] {
                if (run) run();
            });
            actionButtons_.push_back(button);
            row->addWidget(button);
        }
    } else if (!actions.empty()) {
        moreButton_ = new IconButton("more_vert", QString::fromStdString(translate("More")), this);
        moreMenu_ = new QMenu(moreButton_);
        for (HeaderAction& a : actions) {
            QAction* entry = moreMenu_->addAction(a.label);
            connect(entry, &QAction::triggered, this, [run = a.action] {
                if (run) run();
            });
        }
        connect(moreButton_, &QAbstractButton::clicked, this,
                [this] { popup_menu_below(*moreMenu_, *moreButton_); });
        row->addWidget(moreButton_);
    }
    row->addSpacing(8);
}

// Either button may be null: one exists only with an opener, the other only on a narrow bar that
// has actions. The title and the maker's line are shown as given, in no particular language, so
// they stay.
void AppHeader::retranslate() {
    if (drawerButton_) drawerButton_->setHint(QString::fromStdString(translate("Open navigation menu")));
    if (moreButton_) moreButton_->setHint(QString::fromStdString(translate("More")));
}

void AppHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Asked for at each paint rather than kept, so a repaint shows the theme of that moment.
    painter.fillRect(rect(), theme_of(this).pageBackground);
}

} // namespace tessaly
