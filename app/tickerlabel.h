// A one-line, right-aligned, transparent label whose trailing blanks count:
// a ticker text that ends in blanks moves to the left as it grows.
#pragma once

#include <QLabel>

class TickerLabel : public QLabel {
    Q_OBJECT
public:
    explicit TickerLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(class QPaintEvent* e) override;
};
