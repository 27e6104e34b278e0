#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

// The opened preferences store: one SQLite key-value table, mirrored in memory. Reads are answered
// from the mirror; each write or removal is one transaction, applied to the mirror only once it has
// been committed, so a failed or interrupted write leaves both the file and the mirror as they were.
class PrefsStore {
public:
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Throws StoreError when the file cannot be created, opened or read.
    static std::unique_ptr<PrefsStore> open(const QString& filePath);

    bool contains(const QString& key) const { return m_values.contains(key); }
    std::optional<QString> getString(const QString& key) const;
    // The same text as UTF-8 bytes, without a conversion (catalogue bodies are tens of megabytes).
    std::optional<QByteArray> getUtf8(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;

    // Each throws StoreError when the change could not be committed.
    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> setUtf8(QString key, QByteArray utf8Text);
    QCoro::Task<> setInt(QString key, qint64 value);
    QCoro::Task<> remove(QString key);

    const QString& filePath() const { return m_filePath; }

private:
    using Value = std::variant<QByteArray, qint64>; // text as UTF-8, or integer
    PrefsStore(QString filePath, QString connectionName);
    void write(const QString& key, const std::optional<Value>& value);

    QString m_filePath;
    QString m_connectionName;
    QHash<QString, Value> m_values;
};

// The process-wide holder of the opened store.
class PrefsHelper {
public:
    // Opens the store at `filePath` (default: prefs.sqlite in the app's data folder) and holds it for
    // the rest of the process. Throws StoreError when it cannot be opened.
    static QCoro::Task<> init(QString filePath = {});
    // Throws AppError("PrefsHelper not initialized. Call PrefsHelper.init() in main()") before init().
    static PrefsStore& instance();
    static QString defaultFilePath();

    // Tests: closes the held store so the next init() opens a fresh one.
    static void resetForTests();
};
