// The tool bar's control: rows of buttons (any small widgets) placed left to right, a row
// ending where the caller says, fixed gaps between buttons, an indent of 4 pixels on the left
// and a rule along the top edge. It takes the size its rows need.
#pragma once

#include <QFrame>
#include <QList>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

class TToolBarRows : public QFrame {
public:
    explicit TToolBarRows(QWidget* parent = nullptr);

    // Removes and deletes every button and gap; one empty row is left.
    void Clear();
    // Adds the control at the end of the last row (the tool bar becomes its parent).
    void AddControl(QWidget* control);
    // Adds an empty gap of `width` pixels at the end of the last row.
    void AddGap(int width);
    // Later controls start a new row.
    void EndRow();

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The row that holds the control; -1 when it is not on the tool bar.
    int RowOf(const QWidget* control) const;
    // The controls in the order they were added.
    const QList<QWidget*>& Controls() const { return controls_; }

    static constexpr int kIndent = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_ = nullptr;
    std::vector<QHBoxLayout*> rows_;
    QList<QWidget*> controls_;
};
