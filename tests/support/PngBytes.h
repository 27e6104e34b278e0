#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A picture as the bytes of a PNG file, as a server would answer it.
inline QByteArray pngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
