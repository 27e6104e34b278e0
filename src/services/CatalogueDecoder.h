#pragma once

#include "core/Catalogue.h"

#include <QByteArray>

// Turns the body text of one portal stream list (UTF-8) into a catalogue. Throws FormatError when the
// text is not JSON, is not an array, or an element is rejected; the message names the element's index
// and key, e.g. `Element 12 of the movie stream list: "stream_id" is not an integer`.
CatalogueRef decodeCatalogue(CatalogueKind kind, const QByteArray& utf8Body);
