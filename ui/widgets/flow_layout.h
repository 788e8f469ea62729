#pragma once

#include <QLayout>
#include <QList>

namespace tessaly {

// Items in rows that wrap: each row from the start edge (or centred), with fixed gaps across
// and between rows; items of a row are centred vertically, or lined up at the row's top (a form's
// fields, whose labels then stand on one line). Mirrors in right-to-left layouts.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacingAcross = 8, int spacingBetweenRows = 8);
    ~FlowLayout() override;

    void setCentred(bool centred) {
        centred_ = centred;
        invalidate();
    }

    void setItemsAtTop(bool atTop) {
        atTop_ = atTop;
        invalidate();
    }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int across_;
    int between_;
    bool centred_ = false;
    bool atTop_ = false;
};

} // namespace tessaly
