#pragma once

#include "SeasonListModel.h"
#include "SeriesInfo.h"
#include "core/Channel.h"
#include "ui/Screen.h"

#include <QCoroTask>
#include <QMap>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct WatchProgress;

// The page of one series: its information from the portal, its seasons, and each season's episodes
// with their watch progress. Choosing an episode plays it, after asking whether to resume when it was
// partly watched.
class SeriesDetailScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from a series card")
    Q_PROPERTY(QString seriesName READ seriesName CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadStateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY loadStateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY loadStateChanged)
    Q_PROPERTY(bool hasSeriesInfo READ hasSeriesInfo NOTIFY loadStateChanged)
    // The values of "info" that are present and not null, by their keys, plus "heroTitle".
    Q_PROPERTY(QVariantMap info READ info NOTIFY loadStateChanged)
    Q_PROPERTY(int seasonCount READ seasonCount NOTIFY loadStateChanged)
    Q_PROPERTY(SeasonListModel* seasons READ seasons CONSTANT)
    // The resume dialog.
    Q_PROPERTY(bool resumeDialogOpen READ resumeDialogOpen NOTIFY resumeDialogChanged)
    Q_PROPERTY(QString resumeText READ resumeText NOTIFY resumeDialogChanged)
    Q_PROPERTY(double resumeFraction READ resumeFraction NOTIFY resumeDialogChanged)

public:
    explicit SeriesDetailScreen(Channel seriesItem, QObject* parent = nullptr);
    ~SeriesDetailScreen() override;
    QUrl viewUrl() const override;
    void start() override;

    const Channel& seriesItem() const { return m_seriesItem; }
    QString seriesName() const { return m_seriesItem.name; }
    bool isLoading() const { return m_isLoading; }
    bool hasError() const { return m_errorMessage.has_value(); }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    bool hasSeriesInfo() const { return m_seriesInfo.has_value(); }
    const std::optional<SeriesInfo>& seriesInfo() const { return m_seriesInfo; }
    QVariantMap info() const;
    int seasonCount() const { return m_seasons.rowCount(); }
    SeasonListModel* seasons() { return &m_seasons; }
    const QMap<int, bool>& expandedSeasons() const { return m_expandedSeasons; }
    bool resumeDialogOpen() const { return m_resumeEpisode.has_value(); }
    QString resumeText() const;
    double resumeFraction() const;

    // Loads the series information; failures end in errorMessage.
    QCoro::Task<> _fetchSeriesData();
    // Pushes the player with the episode's item, paused at `startFromMs` (none: from the beginning).
    void _playEpisode(const SeriesEpisode& episode, std::optional<qint64> startFromMs);
    void _showResumeDialog(const SeriesEpisode& episode, const WatchProgress& progress);

    // View actions.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleSeason(int row);
    Q_INVOKABLE void chooseEpisode(int seasonRow, int episodeRow);
    Q_INVOKABLE void resumeChosen();
    Q_INVOKABLE void startOverChosen();
    Q_INVOKABLE void dismissResumeDialog();
    Q_INVOKABLE void goBack();

signals:
    void loadStateChanged();
    void resumeDialogChanged();

private:
    QCoro::Task<> lookUpProgress(EpisodeListModel* episodes, int row, WorkScope::Ticket round);
    QCoro::Task<> openEpisode(SeriesEpisode episode);

    Channel m_seriesItem;
    std::optional<SeriesInfo> m_seriesInfo;
    bool m_isLoading = true;
    std::optional<QString> m_errorMessage;
    QMap<int, bool> m_expandedSeasons;
    SeasonListModel m_seasons;
    bool m_choosing = false; // a chosen episode's progress is being looked up
    std::optional<SeriesEpisode> m_resumeEpisode;
    qint64 m_resumePositionMs = 0;
    qint64 m_resumeDurationMs = 0;
    double m_resumeFraction = 0;
};
