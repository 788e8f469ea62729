#pragma once

#include "records/definition.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace tessaly {

class AppController;
struct AppTheme;
struct Record;

// What a list row shows of one record, worked out from the store when the row is built.
struct RecordRow {
    std::string tableKey;
    std::string recordId;
    QString icon;    // the table's icon, as a packaged name
    QString title;   // never empty: "(untitled)" stands in
    QString summary; // the row's parts joined by " · "
    std::optional<Badge> badge;
};

RecordRow record_row_of(const AppController& controller, const Record& record);

// Laying out and painting a row, shared by the row widget and list delegates. A rect taller than
// the row's own height gets the row centred in it.
int record_row_height(const RecordRow& row, int width, const QWidget* context);
// The height of a row whose summary (or badge) takes its two lines, in Latin letters and in the
// script of the sample (a text of the interface language): the one height of every row in a long
// list, whose rows are sized without being made. A row of a taller script than that draws its
// summary on one line.
int record_row_full_height(const QWidget* context, const QString& sample);
void paint_record_row(QPainter& painter, const QRect& rect, const RecordRow& row, const QWidget* context,
                      bool hovered, bool pressed);

// Opens a record's detail page from the view that was tapped; installed by the detail page.
using OpenRecordHook =
    std::function<void(QWidget* from, const std::string& tableKey, const std::string& recordId)>;
OpenRecordHook& open_record_hook();

// One record as a list row: a round mark with the table's icon, the title, a summary of up to two
// lines and at the end the status badge, or a chevron. A tap opens the record.
class RecordListTile : public QWidget {
public:
    RecordListTile(const AppController& controller, const Record& record, QWidget* parent = nullptr);
    const RecordRow& row() const { return row_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return record_row_height(row_, width, this); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open();

    RecordRow row_;
    bool pressed_ = false;
};

} // namespace tessaly
