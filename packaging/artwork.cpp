// Draws the program's pictures into app/images/ and its desktop icons into
// packaging/icons/ (one file per size). Not part of the build; run
// it again after changing a picture:
//   g++ -std=c++20 -fPIC packaging/artwork.cpp -o /tmp/artwork $(pkg-config --cflags --libs Qt6Gui)
//   /tmp/artwork app/images packaging
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

namespace {

// Circuit traces: horizontal and vertical runs with cut corners, ending in pads.
void traces(QPainter& p, const QSize& size, quint32 seed, const QColor& line, int count, qreal scale) {
    QRandomGenerator rng(seed);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i) {
        QList<QPointF> corners{QPointF(rng.bounded(size.width()), rng.bounded(size.height()))};
        const int legs = 2 + int(rng.bounded(3));
        bool horizontal = rng.bounded(2) == 0;
        for (int k = 0; k < legs; ++k) {
            const qreal len = (24 + rng.bounded(70)) * scale * (rng.bounded(2) ? 1 : -1);
            corners << corners.last() + (horizontal ? QPointF(len, 0) : QPointF(0, len));
            horizontal = !horizontal;
        }
        QPainterPath path(corners.first());
        const qreal cut = 7 * scale;
        for (int k = 1; k + 1 < corners.size(); ++k) {
            const QPointF in = corners[k] - corners[k - 1], out = corners[k + 1] - corners[k];
            const QPointF inDir = in / std::hypot(in.x(), in.y()), outDir = out / std::hypot(out.x(), out.y());
            path.lineTo(corners[k] - inDir * cut);
            path.lineTo(corners[k] + outDir * cut);
        }
        path.lineTo(corners.last());
        p.setPen(QPen(line, 1.6 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setBrush(line);
        p.drawEllipse(corners.first(), 2.6 * scale, 2.6 * scale);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(corners.last(), 3.2 * scale, 3.2 * scale);
    }
}

QImage fondoapp() {
    // Light, so the black status text and the buttons read well.
    const QSize size(814, 230);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    g.setColorAt(1, QColor(0xdc, 0xe6, 0xf0));
    p.fillRect(img.rect(), g);
    traces(p, size, 7, QColor(0xb9, 0xca, 0xdc, 150), 26, 2.0);
    // A soft band of light behind the status line.
    QLinearGradient band(0, 150, 0, 230);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, 150));
    band.setColorAt(1, QColor(255, 255, 255, 60));
    p.fillRect(QRect(0, 150, size.width(), 80), band);
    // An orange accent line at the top.
    p.fillRect(QRect(0, 0, size.width(), 4), QColor(0xe9, 0x71, 0x00));
    return img;
}

QImage darkBackdrop(const QSize& size, QColor top, QColor bottom, QColor trace, quint32 seed, int count) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width() * 0.3, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    QRadialGradient glow(QPointF(size.width() * 0.8, size.height() * 0.15), size.width() * 0.6);
    glow.setColorAt(0, QColor(255, 255, 255, 28));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    traces(p, size, seed, trace, count, 2.0);
    return img;
}

QImage fondoresults() {
    // Dark, so the white notes read well; sized for the tallest result window.
    return darkBackdrop(QSize(1200, 734), QColor(0x12, 0x24, 0x38), QColor(0x1c, 0x33, 0x4b),
                        QColor(0x3d, 0x5c, 0x7c, 90), 11, 40);
}

QImage fondohacks() {
    return darkBackdrop(QSize(600, 560), QColor(0x13, 0x2a, 0x24), QColor(0x1e, 0x3d, 0x35),
                        QColor(0x3f, 0x6e, 0x60, 90), 23, 22);
}

QImage iconoprog() {
    // A chip with a tick: the table that compiles.
    const QSize size(252, 262);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(46, 51, 160, 160);
    // pins
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9a, 0xa7, 0xb4));
    for (int i = 0; i < 5; ++i) {
        const qreal o = body.left() + 22 + i * 29;
        p.drawRoundedRect(QRectF(o, body.top() - 26, 14, 30), 4, 4);
        p.drawRoundedRect(QRectF(o, body.bottom() - 4, 14, 30), 4, 4);
        const qreal v = body.top() + 22 + i * 29;
        p.drawRoundedRect(QRectF(body.left() - 26, v, 30, 14), 4, 4);
        p.drawRoundedRect(QRectF(body.right() - 4, v, 30, 14), 4, 4);
    }
    // body
    QLinearGradient g(body.topLeft(), body.bottomRight());
    g.setColorAt(0, QColor(0x2b, 0x3e, 0x55));
    g.setColorAt(1, QColor(0x14, 0x22, 0x33));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x0c, 0x16, 0x22), 3));
    p.drawRoundedRect(body, 18, 18);
    // inner die
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x4a, 0x66, 0x86), 3));
    p.drawRoundedRect(body.adjusted(18, 18, -18, -18), 10, 10);
    // tick
    QPainterPath tick;
    tick.moveTo(body.left() + 40, body.center().y() + 4);
    tick.lineTo(body.left() + 70, body.center().y() + 34);
    tick.lineTo(body.right() - 34, body.top() + 44);
    p.setPen(QPen(QColor(0xe9, 0x71, 0x00), 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    // pin-one mark
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe9, 0x71, 0x00));
    p.drawEllipse(QPointF(body.left() + 12, body.top() + 12), 5, 5);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString packaging = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir;
    struct Item {
        const char* name;
        QImage image;
    } items[] = {{"fondoapp", fondoapp()},
                 {"fondoresults", fondoresults()},
                 {"fondohacks", fondohacks()},
                 {"iconoprog", iconoprog()}};
    for (const auto& item : items) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(item.name) + QStringLiteral(".png");
        if (!item.image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    // The desktop icons: the same picture on a square canvas, drawn at each
    // size from the full picture so that the small ones stay sharp.
    for (int side : {32, 48, 64, 128, 256}) {
        QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        {
            QPainter p(&square);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QImage icon = iconoprog().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage((side - icon.width()) / 2, (side - icon.height()) / 2, icon);
        }
        const QString path = packaging + QStringLiteral("/icons/%1.png").arg(side);
        if (!square.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
