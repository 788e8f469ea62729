#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <string>
#include <vector>

namespace tessaly {

// The list's search box: one line, a search icon at its start, a rounded outline that turns the
// accent colour while it has the focus.
class SearchBox : public QLineEdit {
public:
    explicit SearchBox(QWidget* parent = nullptr);
    static constexpr int boxWidth = 280;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeText();
};

// The filter's drop-down: entries that show a translated text and carry an English value.
class FilterDropDown : public QComboBox {
public:
    explicit FilterDropDown(QWidget* parent = nullptr);
    static constexpr int maxBoxWidth = 200;

    // Entries of (shown text, value); the entry whose value is `selected` is chosen.
    void setEntries(const std::vector<std::pair<QString, std::string>>& entries, const std::string& selected);
    std::string currentValue() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessaly
