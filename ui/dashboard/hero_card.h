#pragma once

#include <QString>
#include <QWidget>

namespace tessaly {

class TextView;

// The centred icon, title and text of welcome and empty states.
class HeroCard : public QWidget {
public:
    // title and text are already translated; text may be empty.
    HeroCard(const QString& iconName, const QString& title, const QString& text, QWidget* parent = nullptr);
    const TextView* titleView() const { return title_; }
    const TextView* textView() const { return text_; }

private:
    TextView* title_;
    TextView* text_;
};

} // namespace tessaly
