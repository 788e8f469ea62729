/*
 * Offers a list of entries in a drop-down and writes the chosen one's value into the page's map at
 * once. The constructor builds two parallel lists, the shown texts that go into PickerModel and
 * values_of_entries_, so a row number of the box picks the text in one and the value in the other.
 * It selects the stored entry before it connects the signal; from then on user choices and
 * choose() take the same path through currentIndexChanged to store().
 */
#include "ui/editor/picker_field_editor.h"

#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/editor/editor_values.h"
#include "ui/editor/field_frame.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/wrapped_text.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly {

// The entries' texts, without a model item per entry: a table may hold thousands of records.
class PickerModel : public QAbstractListModel {
public:
    PickerModel(std::vector<QString> shown, QObject* parent)
        : QAbstractListModel(parent)
        , shown_(std::move(shown)) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(shown_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(shown_.size())) return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return shown_[std::size_t(index.row())];
        return {};
    }
    const std::vector<QString>& shown() const { return shown_; }

private:
    std::vector<QString> shown_;
};

namespace {
constexpr int arrowSize = 24;
} // namespace

PickerBox::PickerBox(QWidget* parent)
    : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt goes by the minimum contents length here instead of measuring the entries.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    setCursor(Qt::PointingHandCursor);
}

void PickerBox::setPopupMaxHeight(int height) {
    popupMaxHeight_ = height;
    // The open list's window: Qt sizes it from the entries, within this bound.
    if (height > 0) view()->window()->setMaximumHeight(height);
}

QSize PickerBox::sizeHint() const {
    return {120, field_entry_height(fontMetrics())};
}

QSize PickerBox::minimumSizeHint() const {
    return {40, sizeHint().height()};
}

void PickerBox::showPopup() {
    if (count() == 0) return; // nothing to choose from
    QComboBox::showPopup();
    // Opening the list can size its window anew, so the bound is applied to the shown window as
    // well.
    if (popupMaxHeight_ > 0) {
        QWidget* popup = view()->window();
        if (popup->height() > popupMaxHeight_) popup->resize(popup->width(), popupMaxHeight_);
    }
}

void PickerBox::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF arrow(rtl ? 0 : width() - arrowSize, (height() - arrowSize) / 2.0, arrowSize, arrowSize);
    QColor arrowColour =
        count() == 0 ? with_opacity(theme.scheme.onSurface, 0.3) : theme.scheme.onSurfaceVariant;
    paint_icon(painter, arrow, "arrow_drop_down", arrowColour);
    // The arrow takes 24 and a gap 4 at the trailing edge: a box 120 wide leaves 92 for the text,
    // which starts at 0, or at 28 in a right-to-left layout.
    qreal room = std::max<qreal>(1, width() - arrowSize - 4);
    WrappedText text(currentText(), font(), room, 1, Qt::AlignLeading, layoutDirection());
    painter.setPen(theme.scheme.onSurface);
    text.draw(painter, QPointF(rtl ? arrowSize + 4 : 0, (height() - text.size().height()) / 2));
}

PickerFieldEditor::PickerFieldEditor(const AppController& controller, const FieldDefinition& field,
                                     json::object& values, QWidget* parent)
    : FieldEditor(field, values, parent)
    , frame_(new FieldFrame(field_label(field), this))
    , box_(new PickerBox(frame_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    std::vector<QString> shown;
    if (field.kind == FieldKind::ref) {
        const std::string refTable = field.refTable.value_or(std::string());
        std::vector<std::pair<QString, std::string>> records; // title, id
        if (const RecordTable* table = controller.store().findTable(refTable))
            for (const Record& r : *table)
                records.emplace_back(QString::fromStdString(controller.recordTitle(&r)), r.id);
        std::vector<QString> keys;
        keys.reserve(records.size());
        // The lower-cased titles are made once, and indices are sorted instead of records. The
        // sort is stable, so equal titles keep the table's order: Beta, alpha, Alpha becomes
        // alpha, Alpha, Beta.
        std::vector<std::size_t> order(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            order[i] = i;
            keys.push_back(records[i].first.toLower());
        }
        std::stable_sort(order.begin(), order.end(),
                         [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        // Every push to shown needs its push to values_of_entries_, or the rows after it would
        // store a neighbour's value.
        if (!field.required) {
            shown.push_back(QString::fromStdString(translate("None")));
            values_of_entries_.emplace_back(nullptr);
        }
        for (std::size_t i : order) {
            shown.push_back(records[i].first);
            values_of_entries_.emplace_back(json::string(records[i].second));
        }
        // This also covers a table that the store does not find. An optional field still has its
        // None entry then, so its list opens; a required one has no entries and stays shut.
        if (records.empty()) {
            const TableDefinition* table = controller.definition().table(refTable);
            std::string what = label_in_sentence(table ? table->pluralLabel : refTable);
            frame_->setNote(
                QString::fromStdString(translate("Add {what} first.", {{"what", json::string(what)}})));
        }
        box_->setPopupMaxHeight(referencePopupMaxHeight);
    } else {
        for (const std::string& choice : field.choices) {
            shown.push_back(QString::fromStdString(translate(choice)));
            values_of_entries_.emplace_back(json::string(choice));
        }
    }
    model_ = new PickerModel(std::move(shown), box_);
    box_->setModel(model_);

    // The stored value chooses its entry only when an entry carries exactly that text.
    int selected = -1;
    const std::string stored_text = text_of(stored());
    // None carries null, not a string, so it is not matched here: an optional field without a
    // stored value opens with nothing chosen.
    if (!stored_text.empty())
        for (std::size_t i = 0; i < values_of_entries_.size(); ++i)
            if (values_of_entries_[i].is_string() && values_of_entries_[i].get_string() == stored_text) {
                selected = int(i);
                break;
            }
    // QComboBox selects the first row by itself when it is given a model, so the index is set even
    // when it is -1.
    box_->setCurrentIndex(selected);
    // Connected after the selection above, so opening the editor stores nothing. An index of -1
    // leaves the stored value as it was.
    connect(box_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < values_of_entries_.size())
            store(values_of_entries_[std::size_t(index)]);
    });

    box_->setAccessibleName(frame_->label());
    box_->setObjectName(QString::fromStdString("field-" + field.key));
    frame_->row()->addWidget(box_, 1);
    frame_->watch(box_);
    setFocusProxy(box_);
}

std::vector<QString> PickerFieldEditor::shownEntries() const {
    return model_->shown();
}

int PickerFieldEditor::selectedIndex() const {
    return box_->currentIndex();
}

void PickerFieldEditor::choose(int index) {
    // This emits the same signal as a choice by the user, so the value is stored; the index
    // already chosen emits nothing.
    box_->setCurrentIndex(index);
}

QWidget* PickerFieldEditor::focusTarget() const {
    return box_;
}

QString PickerFieldEditor::problem() const {
    // The check goes by the chosen entry, not by the stored value as in the base class: a required
    // field whose stored id matches no entry gives "Required" although the map still holds that
    // id.
    if (!field_.required) return {};
    const int index = box_->currentIndex();
    if (index < 0 || text_of(&values_of_entries_[std::size_t(index)]).empty())
        return QString::fromStdString(translate("Required"));
    return {};
}

void PickerFieldEditor::showMessage(const QString& message) {
    frame_->setMessage(message);
}

} // namespace tessaly
