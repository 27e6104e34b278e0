#pragma once

#include <QByteArray>
#include <QString>

// Turns response body bytes into text by the charset of the Content-Type header: UTF-8 (malformed
// input is an error), ISO-8859-1, or US-ASCII (a byte above 127 is an error); any other charset, or
// none, reads as ISO-8859-1.
namespace ResponseText {

enum class Charset { Utf8, Latin1, Ascii };
Charset charsetOf(const QByteArray& contentType);

// The decoded text as UTF-8 bytes (shared with `body` when it already is). Throws FormatError.
QByteArray decodeToUtf8(const QByteArray& body, const QByteArray& contentType);
QString decode(const QByteArray& body, const QByteArray& contentType);

} // namespace ResponseText
