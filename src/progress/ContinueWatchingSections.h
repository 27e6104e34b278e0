#pragma once

#include "core/Catalogue.h"
#include "core/WorkScope.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct WatchProgress;

// The home screen's "continue watching" block: the records in progress split into a series row and a
// movie row. Each refresh reads the progress store again; an answer that arrives after a newer
// refresh started is thrown away.
class ContinueWatchingSections : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the home screen")
    Q_PROPERTY(int refreshCounter READ refreshCounter NOTIFY loadingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY rowsChanged)
    // Cards of each row (at most 6): {contentId, title, contentType, imageUrl, progress, percentText,
    // remainingText, badge}; the counts are taken before the cap.
    Q_PROPERTY(QVariantList seriesCards READ seriesCards NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList movieCards READ movieCards NOTIFY rowsChanged)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY rowsChanged)
    Q_PROPERTY(int movieCount READ movieCount NOTIFY rowsChanged)
    // The removal dialog.
    Q_PROPERTY(QString removalTitle READ removalTitle NOTIFY removalChanged)
    Q_PROPERTY(bool removalOpen READ removalOpen NOTIFY removalChanged)

public:
    ContinueWatchingSections(CatalogueRef movies, CatalogueRef series, QObject* parent = nullptr);

    int refreshCounter() const { return m_refreshCounter; }
    bool isLoading() const { return m_isLoading; }
    bool isEmpty() const { return m_isEmpty; }
    QVariantList seriesCards() const { return m_seriesCards; }
    QVariantList movieCards() const { return m_movieCards; }
    int seriesCount() const { return m_seriesCount; }
    int movieCount() const { return m_movieCount; }
    QString removalTitle() const { return m_removal ? m_removal->title : QString(); }
    bool removalOpen() const { return m_removal.has_value(); }

    Q_INVOKABLE void _refreshSections();
    // "RESUME" on a card: opens the player at the stored position.
    Q_INVOKABLE void resume(const QString& contentId);
    // The close button of a card asks first; the dialog answers.
    Q_INVOKABLE void askToRemove(const QString& contentId);
    Q_INVOKABLE void confirmRemoval();
    Q_INVOKABLE void cancelRemoval();

    // The item a record plays: a movie of the catalogue, or an episode rebuilt from the record.
    std::optional<Channel> _findChannelByProgress(const QString& contentId, const QString& contentType,
                                                  const QString& title,
                                                  const std::optional<QString>& imageUrl,
                                                  const std::optional<QString>& extension) const;

signals:
    void loadingChanged(); // isLoading and refreshCounter
    void rowsChanged();
    void removalChanged(); // the removal being confirmed
    // A transient message in the row's first colour, after a removal.
    void removed(const QString& message, const QString& background);

private:
    struct Record {
        QString contentId;
        QString contentType;
        QString title;
        std::optional<QString> imageUrl;
        std::optional<QString> extension;
        qint64 positionMs = 0;
    };
    QCoro::Task<> load();
    QCoro::Task<> removeRecord(Record record);
    std::optional<Record> recordOf(const QString& contentId) const;

    CatalogueRef m_movies;
    CatalogueRef m_series;
    int m_refreshCounter = 0;
    bool m_isLoading = true;
    bool m_isEmpty = false;
    QVariantList m_seriesCards;
    QVariantList m_movieCards;
    int m_seriesCount = 0;
    int m_movieCount = 0;
    QList<Record> m_records;
    std::optional<Record> m_removal;
    WorkScope m_work; // the answers this object waits for; ended when it is deleted
};
