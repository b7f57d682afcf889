/*
 * Stacks horizontal row layouts in one column and always adds to the last row. The constructor and
 * Clear both finish with EndRow, so rows_ is never empty and AddControl and AddGap can use
 * rows_.back().
 */
#include "platform/toolbarrows.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

TToolBarRows::TToolBarRows(QWidget* parent) : QFrame(parent) {
    column_ = new QVBoxLayout(this);
    // Room for the rule along the top edge.
    column_->setContentsMargins(kIndent, 2, 0, 0);
    column_->setSpacing(0);
    // The layout holds the bar at its size hint, so it follows its rows without a resize call.
    column_->setSizeConstraint(QLayout::SetFixedSize);
    EndRow();
}

void TToolBarRows::Clear() {
    // Added controls are owned here and must not be deleted elsewhere before this.
    for (QWidget* control : controls_) delete control;
    controls_.clear();
    for (QHBoxLayout* row : rows_) {
        // removeItem only detaches the row, so it is deleted separately.
        column_->removeItem(row);
        delete row;
    }
    rows_.clear();
    EndRow();
}

void TToolBarRows::AddControl(QWidget* control) {
    control->setParent(this);
    rows_.back()->addWidget(control);
    controls_.append(control);
    control->show();
}

void TToolBarRows::AddGap(int width) {
    rows_.back()->addSpacing(width);
}

void TToolBarRows::EndRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignLeft);
    column_->addLayout(row);
    rows_.push_back(row);
}

int TToolBarRows::RowOf(const QWidget* control) const {
    for (size_t r = 0; r < rows_.size(); ++r)
        for (int i = 0; i < rows_[r]->count(); ++i)
            if (rows_[r]->itemAt(i)->widget() == control) return static_cast<int>(r);
    return -1;
}

void TToolBarRows::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
}
