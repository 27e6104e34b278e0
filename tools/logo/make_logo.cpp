// Paints the app's logo, assets/iptv.png: a rounded tile in the accent gradient holding a screen with a
// play mark. Run once when the logo changes: make-logo <output.png>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 64;
    const int size = 512;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient tile(0, 0, size, size);
    tile.setColorAt(0, QColor("#FF6B35"));
    tile.setColorAt(1, QColor("#C2185B"));
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, size, size), 112, 112);
    p.fillPath(rounded, tile);

    // A screen outline with a stand.
    QPen pen(Qt::white, 30, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(QColor(255, 255, 255, 38));
    p.drawRoundedRect(QRectF(88, 116, 336, 228), 36, 36);
    p.drawLine(QPointF(196, 404), QPointF(316, 404));
    p.drawLine(QPointF(256, 344), QPointF(256, 404));

    // The play mark.
    QPainterPath play;
    play.moveTo(228, 178);
    play.lineTo(228, 282);
    play.lineTo(316, 230);
    play.closeSubpath();
    p.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(play);
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
