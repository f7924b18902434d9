#include "app/tickerlabel.h"

#include <QPainter>
#include <QTextOption>

TickerLabel::TickerLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TickerLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRect(contentsRect());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(QRectF(contentsRect()), text(), option);
}
