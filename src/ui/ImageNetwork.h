#pragma once

#include <QQmlNetworkAccessManagerFactory>

// The network behind QML images: asks for images with the headers the portals' image servers expect
// and keeps answers in a disk cache in the app's cache folder. An image whose body is larger than
// kImageBytesLimit (announced, or as it arrives: an endless one) is cut off: it fails, and the card
// shows its placeholder.
class ImageNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 kImageBytesLimit = 5 * 1024 * 1024;

    QNetworkAccessManager* create(QObject* parent) override;
};
