#pragma once
// Children side by side in rows: a child that does not fit beside the ones before it at its
// minimum width starts a new row, so a narrow window keeps every child readable instead of
// squeezing them all. In a row, children that do not expand get their preferred width and
// the expanding ones share the rest equally.
#include <QLayout>
#include <vector>

class TWrapLayout : public QLayout {
public:
    // rowHeight: the height of every row (0: the tallest preferred height in the row).
    explicit TWrapLayout(QWidget* parent, int rowHeight = 0);
    ~TWrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // How many rows the children take at a given outer width.
    int RowCount(int width) const;

private:
    using Row = std::vector<QLayoutItem*>;
    std::vector<Row> Rows(int innerWidth) const;
    int RowHeight(const Row& row) const;
    // Widths of a row's items inside innerWidth.
    std::vector<int> Widths(const Row& row, int innerWidth) const;
    int HorizontalMargins() const;
    int VerticalMargins() const;

    QList<QLayoutItem*> FItems;
    int FRowHeight;
};
