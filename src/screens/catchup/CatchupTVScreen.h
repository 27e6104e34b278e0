#pragma once

#include "DetailedEpgListing.h"
#include "core/Channel.h"
#include "ui/Screen.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The date sidebar: one row per date key, oldest first.
class CatchupDateModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the catch-up guide")
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        DayNameRole,        // "EEE" in capitals: "MON"
        DateTextRole,       // "MMM dd": "Jan 05"
        IsTodayRole,        // the key of the current moment
        IsSelectedRole,     // the key of the selected date
        ProgramCountRole,   // entries under the key
        AvailableCountRole, // entries under the key with a recording
    };
    struct Row {
        QString key;
        int programs = 0;
        int available = 0;
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<Row> rows);
    void setSelectedKey(const QString& key);
    const QList<Row>& rows() const { return m_rows; }

private:
    QList<Row> m_rows;
    QString m_selectedKey;
};

// The programmes of the selected date, in the table's order, with each card's values.
class CatchupProgrammeModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the catch-up guide")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DescriptionRole,
        StartTimeRole,   // "HH:mm"
        EndTimeRole,     // "HH:mm"
        MinutesTextRole, // "59 min"
        StatusRole,      // "onAir", "archived", "upcoming", "unavailable"
        PlayableRole,
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_listings.size()); }
    const QList<DetailedEpgListing>& listings() const { return m_listings; }
    void setListings(QList<DetailedEpgListing> listings);

signals:
    void countChanged();

private:
    QList<DetailedEpgListing> m_listings;
};

// A live channel's programme archive by date: loads the channel's full programme table, groups it by
// start date, and plays a programme that is on air or archived on the catch-up player.
class CatchupTVScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened with a channel")
    Q_PROPERTY(QString channelName READ channelName CONSTANT)
    Q_PROPERTY(QString streamIcon READ streamIcon CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadStateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY loadStateChanged)
    // The failure's text; "Unknown error occurred" when a failure left none.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY loadStateChanged)
    // Date keys in the grouped table: 0 while loading or after a failure.
    Q_PROPERTY(int daysAvailable READ daysAvailable NOTIFY loadStateChanged)
    Q_PROPERTY(CatchupDateModel* dates READ dates CONSTANT)
    Q_PROPERTY(CatchupProgrammeModel* programmes READ programmes CONSTANT)
    Q_PROPERTY(QString selectedDateKey READ selectedDateKey NOTIFY selectedDateChanged)
    // "EEEE, MMMM dd, yyyy" of the selected date: "Monday, January 06, 2025".
    Q_PROPERTY(QString selectedDateHeading READ selectedDateHeading NOTIFY selectedDateChanged)

public:
    explicit CatchupTVScreen(Channel channel, QObject* parent = nullptr);
    QUrl viewUrl() const override;

    const Channel& channel() const { return m_channel; }
    QString channelName() const { return m_channel.name; }
    QString streamIcon() const { return m_channel.streamIcon.value_or(QString()); }
    bool isLoading() const { return m_isLoading; }
    bool hasError() const { return !m_isLoading && m_errorMessage.has_value(); }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const;
    int daysAvailable() const;
    CatchupDateModel* dates() const { return m_dates; }
    CatchupProgrammeModel* programmes() const { return m_programmes; }
    const QList<DetailedEpgListing>& epgListings() const { return m_epgListings; }
    // Date keys in order of first appearance, and the entries under one.
    const QStringList& groupedKeys() const { return m_groupOrder; }
    QList<DetailedEpgListing> groupedEpg(const QString& key) const { return m_groupedEpg.value(key); }
    QDateTime selectedDate() const { return m_selectedDate; }
    QString selectedDateKey() const;
    QString selectedDateHeading() const;

    void start() override;

    // Loads and groups the programme table; "Retry" runs it again.
    QCoro::Task<> _fetchDetailedEpg();
    void _groupEpgByDate();
    // Builds the stream address and item of one programme and opens the catch-up player.
    QCoro::Task<> _playCatchup(DetailedEpgListing listing);

    // View actions.
    // Only the error view offers it, so one load runs at a time.
    Q_INVOKABLE void retry() {
        if (hasError())
            _fetchDetailedEpg();
    }
    Q_INVOKABLE void selectDate(const QString& key);
    // Plays row `row` of `programmes` when it is on air or archived.
    Q_INVOKABLE void playProgramme(int row);
    Q_INVOKABLE void watchLive();
    Q_INVOKABLE void close();

signals:
    void loadStateChanged();
    void selectedDateChanged();

private:
    void showSelectedDate();

    const Channel m_channel;
    QList<DetailedEpgListing> m_epgListings;
    QStringList m_groupOrder;
    QHash<QString, QList<DetailedEpgListing>> m_groupedEpg;
    bool m_isLoading = true;
    std::optional<QString> m_errorMessage;
    QDateTime m_selectedDate;
    bool m_started = false;
    CatchupDateModel* m_dates = new CatchupDateModel(this);
    CatchupProgrammeModel* m_programmes = new CatchupProgrammeModel(this);
};
