#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace tessaly {

class IconButton;
class TextView;

// The top bar of a page on the stack: the back control (its arrow points to the start edge, so
// right in right-to-left languages), the title on one line cut with an ellipsis, and the page's
// actions at the end.
class PageTopBar : public QWidget {
public:
    explicit PageTopBar(const QString& title, QWidget* parent = nullptr);

    static constexpr int height = 64;

    IconButton* backButton() const { return back_; }
    TextView* titleView() const { return title_; }
    void setTitle(const QString& title);
    // Adds a control at the end of the bar, after those added before.
    void addAction(QWidget* action);
    // Space after the last action.
    void addEndSpacing(int space);
    void clearActions();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconButton* back_;
    TextView* title_;
    QHBoxLayout* actions_;
};

} // namespace tessaly
