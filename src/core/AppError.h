#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// Every failure the app raises carries a message meant for people. text() is the failure's text form
// as the screens show it after their prefix ("Error loading playlist: ", "Error: ").
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const { return m_message; }
    virtual QString text() const { return QStringLiteral("Exception: ") + m_message; }

private:
    QString m_message;
};

// A request that never produced an HTTP answer: refused, unreachable, timed out, TLS failure.
class NetworkError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("NetworkError: ") + message(); }
};

// A request that ran past its time limit.
class TimeoutError : public NetworkError {
public:
    using NetworkError::NetworkError;
    QString text() const override { return QStringLiteral("TimeoutException: ") + message(); }
};

// A request that was dropped on purpose (its RequestCanceller was used) before an answer came.
class CancelledError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// A body that cannot be decoded or parsed, or a value of the wrong JSON type.
class FormatError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("FormatException: ") + message(); }
};

// The portal did not accept the account: an answer other than 200, or one that says it is not signed in.
class CredentialsRefused : public AppError {
public:
    using AppError::AppError;
};

// The preferences store could not be opened, read or written.
class StoreError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("StoreError: ") + message(); }
};

// The text form of whatever a task threw, for messages such as "Error loading playlist: ".
inline QString failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
