#include "PrefsHelper.h"

#include "AppError.h"
#include "PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <sqlite3.h>

namespace {
std::unique_ptr<PrefsStore>& heldStore() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}

// SQLite's own connection under a Qt one, for what Qt's queries would copy: large texts are read and
// bound in place. Null when the driver is not SQLite's.
sqlite3* rawConnection(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
using Blob = std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)>;

QString describe(const QSqlError& error) {
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

// Inserts or replaces the text under `key`, bound as UTF-8 where it lies. A large text goes in by pieces
// into a blob of its size: bound whole, SQLite would first build its record, a second copy of all of it
// (tens of megabytes for a catalogue body). Both forms read back as the same text. Gives SQLite's reason
// on failure, empty on success; the caller's transaction is left for the caller to end.
QString insertText(sqlite3* connection, const QByteArray& key, const QByteArray& text) {
    constexpr qsizetype kPieceBytes = 1024 * 1024;
    const bool inPieces = text.size() > PrefsStore::kLargeValueBytes;
    const auto error = [connection] { return QString::fromUtf8(sqlite3_errmsg(connection)); };
    sqlite3_stmt* raw = nullptr;
    const char* sql = inPieces ? "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, zeroblob(?2))"
                               : "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
    if (sqlite3_prepare_v2(connection, sql, -1, &raw, nullptr) != SQLITE_OK)
        return error();
    const Statement statement(raw, sqlite3_finalize);
    const bool bound =
        sqlite3_bind_text(raw, 1, key.constData(), int(key.size()), SQLITE_STATIC) == SQLITE_OK &&
        (inPieces
             ? sqlite3_bind_int64(raw, 2, text.size())
             : sqlite3_bind_text64(raw, 2, text.isEmpty() ? "" : text.constData(),
                                   sqlite3_uint64(text.size()), SQLITE_STATIC, SQLITE_UTF8)) == SQLITE_OK;
    if (!bound || sqlite3_step(raw) != SQLITE_DONE)
        return error();
    if (!inPieces)
        return {};
    sqlite3_blob* opened = nullptr;
    const int openResult = sqlite3_blob_open(connection, "main", "prefs", "value",
                                             sqlite3_last_insert_rowid(connection), 1, &opened);
    Blob blob(opened, sqlite3_blob_close);
    if (openResult != SQLITE_OK)
        return error();
    for (qsizetype offset = 0; offset < text.size(); offset += kPieceBytes) {
        const int size = int(std::min(kPieceBytes, text.size() - offset));
        if (sqlite3_blob_write(opened, text.constData() + offset, size, int(offset)) != SQLITE_OK)
            return error();
    }
    if (sqlite3_blob_close(blob.release()) != SQLITE_OK)
        return error();
    return {};
}

// Commits the open transaction; on failure rolls it back and gives SQLite's reason (empty on success).
QString commitOrRollBack(QSqlDatabase& db) {
    if (db.commit())
        return {};
    const QString why = describe(db.lastError());
    db.rollback();
    return why;
}
} // namespace

PrefsStore::PrefsStore(QString filePath, QString connectionName, QStringList onDemandKeys)
    : m_filePath(std::move(filePath)), m_connectionName(std::move(connectionName)),
      m_onDemandKeys(std::move(onDemandKeys)), m_thread(std::make_unique<QThread>()), m_worker(new QObject),
      m_resumer(std::make_unique<QObject>()) {
    m_thread->setObjectName(QStringLiteral("prefs-store"));
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
}

PrefsStore::~PrefsStore() {
    close();
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

void PrefsStore::close() {
    if (m_closed)
        return;
    m_closed = true;
    // Changes queued so far are run and handed back while the store is still open, so their waiters (a
    // progress save on quitting) finish, and what they start in answer (the closing save queued behind a
    // periodic one) lands too: rounds go on until one starts nothing new. Only a waiter that keeps
    // writing past the last round finds the store closed.
    const auto answerWaiters = [this] {
        if (QThread::currentThread() != m_resumer->thread())
            return;
        for (int round = 0; round < 64; ++round) {
            const quint64 before = m_jobsQueued.loadRelaxed();
            enqueue<void>([] {}).wait(); // every change queued so far has run and posted its answer
            QCoreApplication::sendPostedEvents(m_resumer.get(), QEvent::MetaCall);
            if (m_jobsQueued.loadRelaxed() == before + 1)
                return;
        }
    };
    answerWaiters();
    // The connection belongs to the store's thread: it is closed there, after every queued change.
    enqueue<void>([this] {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }).wait();
    // Those still writing are answered "the store is closed" instead of waiting for ever.
    answerWaiters();
}

template <typename T> Handoff<T> PrefsStore::enqueue(std::function<T()> job) const {
    Handoff<T> result(m_resumer.get());
    m_jobsQueued.fetchAndAddRelaxed(1);
    // Queued calls to one object run in the order they were posted.
    QMetaObject::invokeMethod(
        m_worker, [result, job = std::move(job)] { result.run(job); }, Qt::QueuedConnection);
    return result;
}

Handoff<void> PrefsStore::enqueue(std::function<void()> job) const {
    return enqueue<void>(std::move(job));
}

std::unique_ptr<PrefsStore> PrefsStore::open(const QString& filePath, const QStringList& onDemandKeys) {
    const QString connection = QStringLiteral("prefs-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<PrefsStore> store(new PrefsStore(filePath, connection, onDemandKeys));
    // SQLite is opened, read and written only on the store's thread; a failure is rethrown here.
    store->enqueue<void>([s = store.get()] { s->openOnThread(); }).wait();
    return store;
}

QCoro::Task<std::unique_ptr<PrefsStore>> PrefsStore::openLater(QString filePath, QStringList onDemandKeys) {
    const QString connection = QStringLiteral("prefs-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<PrefsStore> store(new PrefsStore(filePath, connection, std::move(onDemandKeys)));
    const Handoff<void> opened = store->enqueue([s = store.get()] { s->openOnThread(); });
    co_await opened;
    co_return store;
}

namespace {
// Stores written before kept the table without row ids. Finding a key there compares it with whole rows,
// so every read or write near a catalogue body read that body in full (tens of megabytes) only to pass
// it over. Such a table is copied into one with row ids, in one transaction, under the same name and
// columns; the file is then compacted so the old copy's pages do not stay behind.
void moveToRowTable(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'")) ||
        !query.next())
        throw StoreError(describe(query.lastError()));
    if (!query.value(0).toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
        return;
    query.finish();
    if (!db.transaction())
        throw StoreError(describe(db.lastError()));
    for (const char* statement : {"CREATE TABLE prefs_rows (key TEXT PRIMARY KEY NOT NULL, value)",
                                  "INSERT INTO prefs_rows (key, value) SELECT key, value FROM prefs",
                                  "DROP TABLE prefs", "ALTER TABLE prefs_rows RENAME TO prefs"}) {
        if (!query.exec(QString::fromLatin1(statement))) {
            const QString why = describe(query.lastError());
            query.finish();
            db.rollback();
            throw StoreError(why);
        }
    }
    query.finish();
    if (const QString why = commitOrRollBack(db); !why.isEmpty())
        throw StoreError(why);
    // Only space is at stake from here: the values are safely in their new table.
    query.exec(QStringLiteral("VACUUM"));
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Catalogue bodies of tens of megabytes are written and read a page at a time: with pages of 64 KiB
// instead of SQLite's 4 KiB, storing the three of a sign-in takes less than half as long. New files are
// made so; an earlier file is rebuilt so while that is cheap (no catalogues stored in it). The page size
// of a file in WAL mode changes only through a rebuild outside that mode.
constexpr qint64 kPageBytes = 64 * 1024;
constexpr qint64 kRebuiltBelowBytes = 4 * 1024 * 1024;

QString pageSizeStatement() {
    return QStringLiteral("PRAGMA page_size=%1").arg(kPageBytes);
}

void useLargePages(QSqlDatabase& db) {
    QSqlQuery query(db);
    const auto number = [&](const char* pragma) {
        return query.exec(QString::fromLatin1(pragma)) && query.next() ? query.value(0).toLongLong() : 0;
    };
    const qint64 pageBytes = number("PRAGMA page_size");
    const qint64 pages = number("PRAGMA page_count");
    query.finish();
    if (pageBytes <= 0 || pageBytes >= kPageBytes || pageBytes * pages > kRebuiltBelowBytes)
        return;
    // Each step is atomic; a failure leaves the file as it was, only with its smaller pages.
    for (const QString& statement :
         {QStringLiteral("PRAGMA journal_mode=DELETE"), pageSizeStatement(), QStringLiteral("VACUUM")}) {
        if (!query.exec(statement))
            break;
        query.finish();
    }
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        throw StoreError(describe(query.lastError()));
}
} // namespace

void PrefsStore::openOnThread() {
    const QString& filePath = m_filePath;
    const QString& connection = m_connectionName;
    PrefsStore* store = this;
    const auto fail = [&](const QString& why) {
        return StoreError(QStringLiteral("Could not open the preferences store %1: %2").arg(filePath, why));
    };

    const QFileInfo info(filePath);
    if (!PrivateFiles::makeFolder(info.absolutePath()))
        throw fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    if (info.exists() && !info.isFile())
        throw fail(QStringLiteral("it is not a file"));
    // Made owner-only before SQLite opens it: SQLite gives its -wal and -shm files the same mode.
    if (!PrivateFiles::makeFile(filePath))
        throw fail(QStringLiteral("cannot create the file"));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(filePath);
    if (!db.open())
        throw fail(describe(db.lastError()));

    QSqlQuery query(db);
    // Pages of 64 KiB for a new file (see useLargePages).
    // WAL with full sync: a commit is durable, and a killed process leaves the last committed state.
    // Secure delete: a value replaced by its protected form leaves no clear copy in freed pages.
    for (const QString& statement :
         {pageSizeStatement(), QStringLiteral("PRAGMA journal_mode=WAL"),
          QStringLiteral("PRAGMA synchronous=FULL"), QStringLiteral("PRAGMA secure_delete=ON"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value)")}) {
        if (!query.exec(statement))
            throw fail(describe(query.lastError()));
    }
    try {
        moveToRowTable(db);
        useLargePages(db);
    } catch (const StoreError& e) {
        throw fail(e.message());
    }
    // Large texts are only named in the mirror; their bytes stay in the file until asked for. Values
    // under the on-demand keys are not even read here: telling a text's size takes reading all of it.
    query.setForwardOnly(true);
    QString onDemand;
    for (qsizetype i = 0; i < m_onDemandKeys.size(); ++i)
        onDemand += i ? QStringLiteral(", ?") : QStringLiteral("?");
    const QString textColumn =
        onDemand.isEmpty()
            ? QStringLiteral("CAST(value AS BLOB)")
            : QStringLiteral("CASE WHEN key NOT IN (%1) THEN CAST(value AS BLOB) END").arg(onDemand);
    if (!query.prepare(QStringLiteral("SELECT key, typeof(value), CASE WHEN typeof(value) = 'integer' THEN "
                                      "value END, CASE WHEN typeof(value) IN ('text', 'blob') THEN %1 END "
                                      "FROM prefs")
                           .arg(textColumn)))
        throw fail(describe(query.lastError()));
    for (const QString& key : m_onDemandKeys)
        query.addBindValue(key);
    if (!query.exec())
        throw fail(describe(query.lastError()));
    QHash<QString, Value> values;
    while (query.next()) {
        const QString key = query.value(0).toString();
        const QString type = query.value(1).toString();
        if (type == QLatin1String("integer"))
            values.insert(key, query.value(2).toLongLong());
        else if (type != QLatin1String("text") && type != QLatin1String("blob"))
            continue;
        else if (query.isNull(3) || query.value(3).toByteArray().size() > kLargeValueBytes)
            values.insert(key, LargeText{});
        else
            values.insert(key, query.value(3).toByteArray());
    }
    const QMutexLocker lock(&store->m_mutex);
    store->m_values = std::move(values);
}

bool PrefsStore::contains(const QString& key) const {
    const QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

// On the store's thread: hands the size of the text under `key` to `read`, with a source that reads its
// bytes from the file as asked (Qt's query would copy all of them into a QVariant first).
void PrefsStore::readPieces(const QString& key, const PiecewiseReader& read) const {
    const auto fail = [&](const QString& why) {
        return StoreError(
            QStringLiteral("Could not read \"%1\" from the preferences store: %2").arg(key, why));
    };
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        throw fail(QStringLiteral("the store is closed"));
    sqlite3* connection = rawConnection(db);
    if (!connection)
        throw fail(QStringLiteral("the database is not SQLite"));
    const auto error = [&] { return fail(QString::fromUtf8(sqlite3_errmsg(connection))); };
    sqlite3_int64 row = 0;
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(connection,
                               "SELECT rowid, typeof(value) IN ('text', 'blob') FROM prefs WHERE key = ?1",
                               -1, &raw, nullptr) != SQLITE_OK)
            throw error();
        const Statement statement(raw, sqlite3_finalize);
        const QByteArray keyUtf8 = key.toUtf8();
        sqlite3_bind_text(raw, 1, keyUtf8.constData(), int(keyUtf8.size()), SQLITE_STATIC);
        const int step = sqlite3_step(raw);
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            throw error();
        if (step == SQLITE_DONE || sqlite3_column_int(raw, 1) == 0) {
            read(std::nullopt, {});
            return;
        }
        row = sqlite3_column_int64(raw, 0);
    }
    // The bytes as stored, text or blob alike, read on this thread before any later change.
    sqlite3_blob* opened = nullptr;
    const int openResult = sqlite3_blob_open(connection, "main", "prefs", "value", row, 0, &opened);
    const Blob blob(opened, sqlite3_blob_close);
    if (openResult != SQLITE_OK)
        throw error();
    const auto size = size_t(sqlite3_blob_bytes(opened));
    const PieceSource source = [&](size_t offset, char* into, size_t length) {
        if (offset > size || length > size - offset)
            throw fail(QStringLiteral("a read past the end of the value"));
        if (length > 0 && sqlite3_blob_read(opened, into, int(length), int(offset)) != SQLITE_OK)
            throw error();
    };
    read(size, source);
}

// A text value from the mirror, or from the file when the mirror only names it.
std::optional<QByteArray> PrefsStore::textValue(const QString& key) const {
    {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_values.constFind(key);
        if (it == m_values.cend() || std::holds_alternative<qint64>(*it))
            return std::nullopt;
        if (std::holds_alternative<QByteArray>(*it))
            return std::get<QByteArray>(*it);
    }
    return enqueue<std::optional<QByteArray>>([this, key] { return copyText(key); }).wait();
}

std::optional<QByteArray> PrefsStore::copyText(const QString& key) const {
    std::optional<QByteArray> text;
    readPieces(key, [&](std::optional<size_t> size, const PieceSource& source) {
        if (!size)
            return;
        text = QByteArray(qsizetype(*size), Qt::Uninitialized);
        source(0, text->data(), *size);
    });
    return text;
}

QCoro::Task<std::optional<QByteArray>> PrefsStore::readUtf8(QString key) const {
    const auto text = enqueue<std::optional<QByteArray>>([this, key] { return copyText(key); });
    co_return co_await text;
}

QCoro::Task<> PrefsStore::readInPieces(QString key, PiecewiseReader read) const {
    const Handoff<void> done = enqueue([this, key, read = std::move(read)] { readPieces(key, read); });
    co_await done;
}

std::optional<QString> PrefsStore::getString(const QString& key) const {
    const auto text = textValue(key);
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(*text);
}

std::optional<QByteArray> PrefsStore::getUtf8(const QString& key) const {
    return textValue(key);
}

std::optional<qint64> PrefsStore::getInt(const QString& key) const {
    const QMutexLocker lock(&m_mutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !std::holds_alternative<qint64>(*it))
        return std::nullopt;
    return std::get<qint64>(*it);
}

void PrefsStore::write(const QString& key, const std::optional<Value>& value) {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const auto fail = [&](const QString& why) {
        return StoreError(
            QStringLiteral("Could not write \"%1\" to the preferences store: %2").arg(key, why));
    };
    if (!db.isOpen())
        throw fail(QStringLiteral("the store is closed"));
    if (!db.transaction())
        throw fail(describe(db.lastError()));

    if (value && std::holds_alternative<QByteArray>(*value)) {
        sqlite3* connection = rawConnection(db);
        const QString why = connection ? insertText(connection, key.toUtf8(), std::get<QByteArray>(*value))
                                       : QStringLiteral("the database is not SQLite");
        if (!why.isEmpty()) {
            db.rollback();
            throw fail(why);
        }
    } else {
        QSqlQuery query(db);
        bool ok = false;
        if (!value) {
            ok = query.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"));
            query.addBindValue(key);
        } else {
            ok = query.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)"));
            query.addBindValue(key);
            query.addBindValue(std::get<qint64>(*value));
        }
        if (!ok || !query.exec()) {
            const QString why = describe(query.lastError());
            query.finish();
            db.rollback();
            throw fail(why);
        }
        query.finish();
    }
    if (const QString why = commitOrRollBack(db); !why.isEmpty())
        throw fail(why);
    const bool large = value && std::holds_alternative<QByteArray>(*value) &&
                       std::get<QByteArray>(*value).size() > kLargeValueBytes;
    if (large) {
        // A large write leaves a log as large as the value; fold it into the file and cut the log.
        QSqlQuery checkpoint(db);
        checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const QMutexLocker lock(&m_mutex);
    if (!value)
        m_values.remove(key);
    else if (large)
        m_values.insert(key, LargeText{});
    else
        m_values.insert(key, *value);
}

QCoro::Task<> PrefsStore::setString(QString key, QString value) {
    const Handoff<void> written = enqueue([this, key, text = value.toUtf8()] { write(key, Value(text)); });
    co_await written;
}

QCoro::Task<> PrefsStore::setUtf8(QString key, QByteArray utf8Text) {
    const Handoff<void> written =
        enqueue([this, key, text = std::move(utf8Text)] { write(key, Value(text)); });
    co_await written;
}

QCoro::Task<> PrefsStore::setInt(QString key, qint64 value) {
    const Handoff<void> written = enqueue([this, key, value] { write(key, Value(value)); });
    co_await written;
}

QCoro::Task<> PrefsStore::remove(QString key) {
    const Handoff<void> removed = enqueue([this, key] { write(key, std::nullopt); });
    co_await removed;
}

QString PrefsHelper::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/prefs.sqlite");
}

QCoro::Task<> PrefsHelper::init(QString filePath) {
    if (heldStore())
        co_return;
    // Named first: a temporary inside a co_await expression is destroyed twice by GCC 12.
    const QString path = filePath.isEmpty() ? defaultFilePath() : filePath;
    auto store = co_await PrefsStore::openLater(path, kCatalogueCacheKeys);
    if (heldStore())
        co_return; // another init() finished first
    heldStore() = std::move(store);
    // Closed with the application object, while Qt SQL still exists (static destruction is too late).
    static bool closeRegistered = false;
    if (!closeRegistered) {
        closeRegistered = true;
        qAddPostRoutine([] { PrefsHelper::resetForTests(); });
    }
}

PrefsStore& PrefsHelper::instance() {
    if (!heldStore())
        throw AppError(QStringLiteral("PrefsHelper not initialized. Call PrefsHelper.init() in main()"));
    return *heldStore();
}

void PrefsHelper::resetForTests() {
    // Closed while still held: the waiters it answers as it closes may use the store again.
    if (heldStore())
        heldStore()->close();
    heldStore().reset();
}
