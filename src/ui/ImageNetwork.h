#pragma once

#include <QQmlNetworkAccessManagerFactory>

// The network behind QML images: asks for images with the headers the portals' image servers expect
// and keeps answers in a disk cache in the app's cache folder.
class ImageNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;
};
