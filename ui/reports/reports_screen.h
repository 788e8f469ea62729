#pragma once

#include "ui/shell/shell_page.h"

#include <QString>
#include <functional>
#include <vector>

class QScrollArea;

namespace tessaly {

class AppController;

// One report in the list: a card with a chart icon, the report's title and description, and a
// chevron. A tap, Enter or Space opens it.
class ReportListRow : public QWidget {
public:
    ReportListRow(const QString& title, const QString& description, std::function<void()> onOpen,
                  QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    const QString& description() const { return description_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString title_;
    QString description_;
    std::function<void()> onOpen_;
    bool pressed_ = false;
};

// The reports of the definition, in its order, each opening its report page.
class ReportsScreen : public ShellPage {
public:
    explicit ReportsScreen(AppController& controller, QWidget* parent = nullptr);
    void rebuild() override;
    const std::vector<ReportListRow*>& rows() const { return rows_; }

private:
    AppController& controller_;
    QScrollArea* scroll_;
    std::vector<ReportListRow*> rows_;
};

} // namespace tessaly
