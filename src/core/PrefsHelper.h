#pragma once

#include "Handoff.h"

#include <QAtomicInteger>
#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QThread;

// The opened preferences store: one SQLite key-value table, mirrored in memory. SQLite runs on a
// thread of the store's own: writes and removals are queued to it in the order they are started, each
// is one transaction, and the mirror takes the change only once it has been committed, so a failed or
// interrupted write leaves both the file and the mirror as they were. Reads of small values are
// answered from the mirror; large values (catalogue bodies) are only named in it and read from the
// file when asked for (readUtf8 off the UI thread; the get* calls wait for the store's thread). Values
// under the on-demand keys given at opening are treated as large whatever their size, so opening never
// reads them.
class PrefsStore {
public:
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Throws StoreError when the file cannot be created, opened or read.
    static std::unique_ptr<PrefsStore> open(const QString& filePath, const QStringList& onDemandKeys = {});
    // The same, without blocking the calling thread while the file is opened and read.
    static QCoro::Task<std::unique_ptr<PrefsStore>> openLater(QString filePath,
                                                              QStringList onDemandKeys = {});

    bool contains(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    // The same text as UTF-8 bytes, without a conversion (catalogue bodies are tens of megabytes).
    std::optional<QByteArray> getUtf8(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    // The text under `key` as UTF-8, read on the store's thread after every change started before it.
    QCoro::Task<std::optional<QByteArray>> readUtf8(QString key) const;
    // The same text handed to `read` on the store's thread, as its size and a source of its bytes read
    // from the file as they are asked for (nullopt when there is none): a body of tens of megabytes is
    // turned into what the caller keeps without a copy of all of it. The source throws StoreError when
    // the file cannot be read and serves only during `read`; `read` must not use the store; what it
    // throws is rethrown to the caller.
    using PieceSource = std::function<void(size_t offset, char* into, size_t length)>;
    using PiecewiseReader = std::function<void(std::optional<size_t> size, const PieceSource& source)>;
    QCoro::Task<> readInPieces(QString key, PiecewiseReader read) const;

    // Values longer than this are not kept in the mirror.
    static constexpr qsizetype kLargeValueBytes = 256 * 1024;

    // Each throws StoreError when the change could not be committed.
    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> setUtf8(QString key, QByteArray utf8Text);
    QCoro::Task<> setInt(QString key, qint64 value);
    QCoro::Task<> remove(QString key);

    const QString& filePath() const { return m_filePath; }

    // Runs the changes queued so far and answers their waiters while the store is still open, and so
    // on for the changes those start in answer (the last position saved on quitting), then closes the
    // file; later changes fail with "the store is closed". Called from the store's owning thread; the
    // destructor closes a store that is still open.
    void close();

private:
    struct LargeText {};                                       // a text left in the file
    using Value = std::variant<QByteArray, qint64, LargeText>; // text as UTF-8, or integer
    PrefsStore(QString filePath, QString connectionName, QStringList onDemandKeys);
    void openOnThread();
    void write(const QString& key, const std::optional<Value>& value);
    void readPieces(const QString& key, const PiecewiseReader& read) const;
    std::optional<QByteArray> copyText(const QString& key) const;
    std::optional<QByteArray> textValue(const QString& key) const;
    // Runs `job` on the store's thread after every job queued before it.
    Handoff<void> enqueue(std::function<void()> job) const;
    template <typename T> Handoff<T> enqueue(std::function<T()> job) const;

    QString m_filePath;
    QString m_connectionName;
    QStringList m_onDemandKeys;
    std::unique_ptr<QThread> m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    // Callers are resumed through this object: a change that ends after the store closed resumes no one.
    std::unique_ptr<QObject> m_resumer;
    bool m_closed = false;
    mutable QAtomicInteger<quint64> m_jobsQueued = 0; // every job ever queued, to tell when closing is quiet
    mutable QMutex m_mutex;                           // guards m_values, written on the store's thread
    QHash<QString, Value> m_values;
};

// The process-wide holder of the opened store.
class PrefsHelper {
public:
    // The cached catalogue bodies (the portal's answers as received), tens of megabytes each: the held
    // store reads them only when asked.
    static inline const QString kCachedChannels = QStringLiteral("cached_channels");
    static inline const QString kCachedMovies = QStringLiteral("cached_movies");
    static inline const QString kCachedSeries = QStringLiteral("cached_series");
    static inline const QStringList kCatalogueCacheKeys = {kCachedChannels, kCachedMovies, kCachedSeries};

    // Opens the store at `filePath` (default: prefs.sqlite in the app's data folder) and holds it for
    // the rest of the process. Throws StoreError when it cannot be opened.
    static QCoro::Task<> init(QString filePath = {});
    // Throws AppError("PrefsHelper not initialized. Call PrefsHelper.init() in main()") before init().
    static PrefsStore& instance();
    static QString defaultFilePath();

    // Closes the held store (see PrefsStore::close()) and lets it go; the next init() opens a fresh one.
    // Also what happens as the application ends.
    static void resetForTests();
};
