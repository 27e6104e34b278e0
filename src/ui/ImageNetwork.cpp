#include "ImageNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {
class ImageNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override {
        QNetworkRequest request(original);
        if (op == GetOperation) {
            request.setRawHeader("Accept", "image/*");
            request.setRawHeader("Cache-Control", "max-age=3600");
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};
} // namespace

QNetworkAccessManager* ImageNetworkFactory::create(QObject* parent) {
    auto* network = new ImageNetworkAccessManager(parent);
    auto* cache = new QNetworkDiskCache(network);
    cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                             QStringLiteral("/images"));
    cache->setMaximumCacheSize(200LL * 1024 * 1024);
    network->setCache(cache);
    return network;
}
