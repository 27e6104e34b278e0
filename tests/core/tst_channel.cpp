/*
 * Checks how catalogue entries in JSON become channels: cleaning of names, defaults and accepted
 * types for each kind of entry, and the texts of the errors. The same input is sent along several
 * paths, as a single element, as a list in memory, and as a list read in pieces from the store or
 * a buffer, and the results must agree. Most tests take their rows from a _data function, whose
 * columns must be filled in the order in which they are declared. The last test covers what
 * happens when several holders share one catalogue and its categories are rewritten.
 */
#include "core/AppError.h"
#include "core/Channel.h"
#include "core/PrefsHelper.h"
#include "services/CatalogueDecoder.h"

#include "support/Await.h"
#include <QTemporaryDir>
#include <QtTest>

using OptText = std::optional<QString>;
// Lets the optional text be stored in a QVariant, which QFETCH and QTEST need. The tables use
// OptText() for a value that is absent and OptText("") for one that is present but empty.
Q_DECLARE_METATYPE(OptText)

namespace {
const QString kBar = QStringLiteral("\u2503");
// Replaces every ASCII bar, so a row that goes through this function cannot contain a plain one.
QString bars(QString s) {
    return s.replace("|", kBar);
} // tables write ┃ as |
} // namespace

class ChannelTest : public QObject {
    Q_OBJECT
private slots:
    void cleanName_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix") << bars("|UK| BBC One") << "BBC One";
        QTest::newRow("two runs") << bars("|A| News |HD|") << "News";
        // One bar has no partner and so forms no run; just the outer spaces go.
        QTest::newRow("single bar only trimmed") << bars("  Sky | Sports  ") << bars("Sky | Sports");
        QTest::newRow("only a run") << bars("|VIP|") << "";
        // The runs |b| and |d| are removed one by one, which leaves "ace". A greedy match would
        // take everything from the first bar to the last and leave "ae".
        QTest::newRow("shortest match") << bars("a|b|c|d|e") << "ace";
        QTest::newRow("no match across a line end") << bars("|x\ny| Film") << bars("|x\ny| Film");
        // The first bar finds no partner before the line end, so the search goes on from the
        // second one. Removing |y| leaves the broken start and " Film", whose space is now inside
        // the text and stays.
        QTest::newRow("run after a broken one") << bars("|x\n|y| Film") << bars("|x\n Film");
        // U+FEFF does not count as a space in Unicode, so QString::trimmed() alone would stop at
        // it and leave the U+3000 behind it in the name.
        QTest::newRow("unicode space and bom") << QString("\u00a0\ufeff\u3000Été\u2003") << "Été";
        QTest::newRow("inner spaces kept") << "  A  B  "
                                           << "A  B";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cleanName() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The leading :: is needed because this test function has the same name and would hide the
        // function under test.
        QCOMPARE(::cleanName(input), expected);
    }

    void mapping_data() {
        // The kind travels as an int, which Qt Test can store without further registration, and is
        // cast back where it is used.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("streamId");
        QTest::addColumn<OptText>("icon");
        QTest::addColumn<OptText>("extension");
        QTest::addColumn<OptText>("type");
        QTest::addColumn<OptText>("category");
        QTest::addColumn<OptText>("added");
        const int live = int(CatalogueKind::Live), movie = int(CatalogueKind::Movie),
                  series = int(CatalogueKind::Series);

        QTest::newRow("live full")
            << live
            << QByteArray("{\"num\":1,\"name\":\"\\u2503UK\\u2503 BBC One\",\"stream_type\":\"live\", "
                          "\"stream_id\":42,\"stream_icon\":\"http:\\/\\/x\\/"
                          "a.png\",\"category_id\":\"5\",\"container_extension\":\"m3u8\", "
                          "\"added\":\"1700000000\"}")
            << "BBC One" << qint64(42) << OptText("http://x/a.png") << OptText("ts") << OptText("live")
            << OptText("5") << OptText();
        // Missing fields fall back to defaults: name, icon and type become empty text and the id
        // becomes 0, but the category stays absent.
        QTest::newRow("live empty") << live << QByteArray("{}") << "" << qint64(0) << OptText("")
                                    << OptText("ts") << OptText("") << OptText() << OptText();
        // An explicit null gives the same result as a missing field.
        QTest::newRow("live nulls") << live
                                    << QByteArray("{\"name\":null,\"stream_id\":null,\"stream_icon\":null, "
                                                  "\"stream_type\":null,\"category_id\":null}")
                                    << "" << qint64(0) << OptText("") << OptText("ts") << OptText("")
                                    << OptText() << OptText();
        // The id is 2^53 + 1, which a double cannot hold: read through one, it would become
        // 9007199254740992. The numeric category 7 becomes the text "7".
        QTest::newRow("movie full") << movie
                                    << QByteArray(
                                           "{\"name\":\" Dune \",\"stream_id\":9007199254740993, "
                                           "\"stream_icon\":\"i\",\"container_extension\":\"mp4\",\"stream_"
                                           "type\":\"movie\",\"category_id\":7,\"added\":\"17\"}")
                                    << "Dune" << qint64(9007199254740993) << OptText("i") << OptText("mp4")
                                    << OptText("movie") << OptText("7") << OptText("17");
        // Unlike live entries, a movie without an extension gets empty text and not "ts", and a
        // missing "added" is empty instead of absent.
        QTest::newRow("movie null extension")
            << movie << QByteArray("{\"container_extension\":null}") << "" << qint64(0) << OptText("")
            << OptText("") << OptText("") << OptText() << OptText("");
        // A series takes its id from series_id and its icon from cover. The stream_id and
        // stream_icon here have the wrong type on purpose: they must be ignored, not refused. The
        // extension becomes "mkv" even though "avi" was sent.
        QTest::newRow("series")
            << series
            << QByteArray("{\"name\":\"Dark\",\"series_id\":3,\"cover\":\"c\",\"stream_id\":\"x\", "
                          "\"stream_icon\":5,\"container_extension\":\"avi\",\"category_id\":\"12\"}")
            << "Dark" << qint64(3) << OptText("c") << OptText("mkv") << OptText("series") << OptText("12")
            << OptText();
        // "series" is just the default type; a type that the entry brings itself wins.
        QTest::newRow("series keeps its stream type")
            << series << QByteArray("{\"stream_type\":\"tv\"}") << "" << qint64(0) << OptText("")
            << OptText("mkv") << OptText("tv") << OptText() << OptText();
        QTest::newRow("last of a repeated key")
            << live << QByteArray("{\"name\":\"a\",\"name\":\"b\"}") << "b" << qint64(0) << OptText("")
            << OptText("ts") << OptText("") << OptText() << OptText();
    }
    void mapping() {
        QFETCH(int, kind);
        QFETCH(QByteArray, json);
        const Channel item = kind == int(CatalogueKind::Live)    ? Channel::fromLiveEntry(json)
                             : kind == int(CatalogueKind::Movie) ? Channel::fromMovieEntry(json)
                                                                 : Channel::fromSeriesEntry(json);
        QTEST(item.name, "name");
        QTEST(item.streamId, "streamId");
        QTEST(item.streamIcon, "icon");
        QTEST(item.containerExtension, "extension");
        QTEST(item.streamType, "type");
        QTEST(item.categoryId, "category");
        QTEST(item.added, "added");

        // The catalogue decoding gives the same item as the single-element construction.
        const CatalogueRef catalogue = decodeCatalogue(CatalogueKind(kind), "[" + json + "]");
        QCOMPARE(catalogue->size(), 1);
        const Channel fromList = catalogue->at(0);
        QCOMPARE(fromList.name, item.name);
        QCOMPARE(fromList.streamId, item.streamId);
        QCOMPARE(fromList.streamIcon, item.streamIcon);
        QCOMPARE(fromList.containerExtension, item.containerExtension);
        QCOMPARE(fromList.streamType, item.streamType);
        QCOMPARE(fromList.categoryId, item.categoryId);
        QCOMPARE(fromList.added, item.added);
    }

    void wrongTypeFailsTheLoad_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("message");
        const int live = int(CatalogueKind::Live), movie = int(CatalogueKind::Movie),
                  series = int(CatalogueKind::Series);
        QTest::newRow("id as text") << live << QByteArray("{\"stream_id\":\"12\"}")
                                    << "Element 1 of the live stream list: \"stream_id\" is not an integer";
        // Refused although its value is whole: an id must be written as an integer, which also
        // rules out 1e3 below.
        QTest::newRow("id with fraction")
            << movie << QByteArray("{\"stream_id\":5.0}")
            << "Element 1 of the movie stream list: \"stream_id\" is not an integer";
        // This is 2^64 - 1, beyond the largest signed 64-bit value of 9223372036854775807, so it
        // must be refused and not wrapped to -1.
        QTest::newRow("id too large") << movie << QByteArray("{\"stream_id\":18446744073709551615}")
                                      << "\"stream_id\" is not an integer";
        QTest::newRow("series id as exponent")
            << series << QByteArray("{\"series_id\":1e3}")
            << "Element 1 of the series list: \"series_id\" is not an integer";
        QTest::newRow("name as number") << live << QByteArray("{\"name\":7}") << "\"name\" is not text";
        QTest::newRow("icon as bool")
            << live << QByteArray("{\"stream_icon\":false}") << "\"stream_icon\" is not text";
        QTest::newRow("cover as array") << series << QByteArray("{\"cover\":[]}") << "\"cover\" is not text";
        QTest::newRow("extension as number")
            << movie << QByteArray("{\"container_extension\":4}") << "\"container_extension\" is not text";
        // The "added" field accepts text alone, while category_id takes a number as well.
        QTest::newRow("added as number")
            << movie << QByteArray("{\"added\":1700000000}") << "\"added\" is not text";
        QTest::newRow("type as object")
            << series << QByteArray("{\"stream_type\":{}}") << "\"stream_type\" is not text";
        QTest::newRow("not an object")
            << live << QByteArray("[1]")
            << "Element 1 of the live stream list: the element is not a JSON object";
    }
    void wrongTypeFailsTheLoad() {
        QFETCH(int, kind);
        QFETCH(QByteArray, element);
        QFETCH(QString, message);
        // A good element comes first, so the faulty one is Element 1, counting from zero. It
        // carries both kinds of id and so is valid for all three catalogue kinds. One bad element
        // rejects the whole list.
        const QByteArray body = "[{\"name\":\"fine\",\"stream_id\":1,\"series_id\":1}," + element + "]";
        try {
            decodeCatalogue(CatalogueKind(kind), body);
            // Reached just when no error was thrown. Exceptions other than FormatError are not
            // caught here and fail the test as unexpected.
            QFAIL("the list was accepted");
        } catch (const FormatError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void notAList_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Valid JSON of the wrong shape gets a different message from text that is not JSON at
        // all, such as the HTML page in the next row.
        QTest::newRow("object") << QByteArray("{\"user_info\":{\"auth\":0}}")
                                << "The movie stream list is not a JSON array";
        QTest::newRow("html") << QByteArray("<html>Forbidden</html>")
                              << "The movie stream list is not valid JSON";
        QTest::newRow("empty") << QByteArray("") << "The movie stream list is not valid JSON";
        QTest::newRow("truncated") << QByteArray("[{\"name\":\"a\"},{\"na") << "is not valid JSON";
        QTest::newRow("trailing text") << QByteArray("[] []") << "is not valid JSON";
        // The rating is not used for a channel, but its syntax still counts: an invalid value
        // there makes the whole list invalid.
        QTest::newRow("bad atom in a skipped field")
            << QByteArray("[{\"rating\":tru}]") << "is not valid JSON";
    }
    void notAList() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        try {
            decodeCatalogue(CatalogueKind::Movie, body);
            QFAIL("accepted");
        } catch (const FormatError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // Read in pieces from the store, on the store's thread, the decoder gives the same catalogue and the
    // same error texts as from the text in memory.
    void decodingFromTheStore_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("list") << int(CatalogueKind::Movie)
                              << QByteArray("[{\"name\":\"Alien\",\"stream_id\":4},{\"name\":\"Heat\"}]")
                              << QString();
        QTest::newRow("wrong type") << int(CatalogueKind::Live)
                                    << QByteArray("[{\"name\":\"fine\"},{\"stream_id\":\"12\"}]")
                                    << "Element 1 of the live stream list: \"stream_id\" is not an integer";
        QTest::newRow("not an array")
            << int(CatalogueKind::Movie) << QByteArray("{}") << "The movie stream list is not a JSON array";
        // The message stops at the opening bracket because the comparison is by prefix; the detail
        // after it is checked by comparing the two decoding paths with each other.
        QTest::newRow("not JSON") << int(CatalogueKind::Series) << QByteArray("<html>")
                                  << "The series list is not valid JSON (";
    }
    void decodingFromTheStore() {
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const QTemporaryDir folder;
        // Declared after the folder, so this handle on the store is destroyed before the folder is
        // removed.
        auto store = PrefsStore::open(folder.filePath("prefs.sqlite"), {"catalogue"});
        // Spaces before the last character make it large enough to be stored and read in pieces.
        body = body.left(body.size() - 1) + QByteArray(2 * PrefsStore::kLargeValueBytes, ' ') + body.right(1);
        awaitTask(store->setUtf8("catalogue", body));
        CatalogueDecoder decoder(4096);
        const QThread* decodedOn = nullptr;
        QString inBackground;
        CatalogueRef catalogue;
        // The reader runs on another thread but writes to local variables by reference. That works
        // because awaitTask does not return before the read is finished. Using *size without a
        // check relies on the value having been stored just above.
        PrefsStore::PiecewiseReader decode = [&](std::optional<size_t> size,
                                                 const PrefsStore::PieceSource& source) {
            decodedOn = QThread::currentThread();
            catalogue = decoder.decode(CatalogueKind(kind), *size, source);
        };
        try {
            // An error thrown by the reader on the store's thread arrives here through the awaited
            // task, so it can be caught like a local one.
            awaitTask(store->readInPieces("catalogue", decode));
        } catch (const FormatError& e) {
            inBackground = e.message();
        }
        // A null pointer would mean that the reader was not called at all.
        QVERIFY(decodedOn && decodedOn != QThread::currentThread());
        QString inPlace;
        try {
            const CatalogueRef same = decodeCatalogue(CatalogueKind(kind), body);
            QCOMPARE(catalogue->size(), same->size());
            for (qsizetype i = 0; i < same->size(); ++i)
                QCOMPARE(catalogue->name(i), same->name(i));
        } catch (const FormatError& e) {
            inPlace = e.message();
        }
        // When both paths succeed, both texts are empty. When they fail, the complete texts must
        // match, including the detail that the table leaves out.
        QCOMPARE(inBackground, inPlace);
        QVERIFY2(inBackground.startsWith(message), qPrintable(inBackground));
    }

    // Lists of a few megabytes are read in parts; whatever the names hold and however the list is laid
    // out, the result is the whole list in order, and a fault anywhere is reported as for a short list.
    void longLists_data() {
        QTest::addColumn<QByteArray>("separator"); // between elements
        QTest::addColumn<QByteArray>("nameFill");  // inside every name
        QTest::addColumn<QByteArray>("fault");     // replaces element 6000's text; empty: none
        QTest::addColumn<QString>("message");
        QTest::newRow("compact") << QByteArray(",") << QByteArray("x") << QByteArray() << QString();
        QTest::newRow("laid out") << QByteArray(" ,\n  ") << QByteArray("x") << QByteArray() << QString();
        QTest::newRow("braces and quotes in names")
            << QByteArray(",") << QByteArray(R"(},{\"a\":[{}]},{\\)") << QByteArray() << QString();
        // The fill ends the name after "y" and adds further fields, so the borders between objects
        // here are real but lie one level too deep to be borders of the list.
        QTest::newRow("nested lists of objects")
            << QByteArray(",") << QByteArray("y\",\"extra\":[{\"a\":1},{\"b\":2}],\"z\":\"") << QByteArray()
            << QString();
        // Three times the batch size in one name, so the element cannot fit into two parts. Its
        // name and id still start with 6000, which keeps the later checks valid for this row.
        QTest::newRow("an element longer than two parts")
            << QByteArray(",") << QByteArray("x")
            << "{\"name\":\"6000" + QByteArray(3 * int(CatalogueDecoder::kBatchBytes), 'z') +
                   "\",\"stream_id\":6000}"
            << QString();
        QTest::newRow("bad element late")
            << QByteArray(",") << QByteArray("x") << QByteArray("{\"name\":\"a\",\"stream_id\":\"7\"}")
            << "Element 6000 of the movie stream list: \"stream_id\" is not an integer";
        // Element 6000 has an id of the wrong type and the text after it breaks the syntax. The
        // syntax error must be the one reported, even if the bad element is met first.
        QTest::newRow("syntax error after a bad element")
            << QByteArray(",") << QByteArray("x") << QByteArray("{\"stream_id\":\"7\"}],[")
            << "The movie stream list is not valid JSON (";
        // The separator is added after this text, so the list contains two commas with nothing
        // between them.
        QTest::newRow("empty element") << QByteArray(",") << QByteArray("x") << QByteArray("{}, ")
                                       << "The movie stream list is not valid JSON (";
        // The extra bracket ends the list at element 6000, and the remaining elements become text
        // after the end.
        QTest::newRow("closed early") << QByteArray(",") << QByteArray("x") << QByteArray("{}]")
                                      << "The movie stream list is not valid JSON (";
        QTest::newRow("bad atom") << QByteArray(",") << QByteArray("x") << QByteArray("{\"rating\":tru}")
                                  << "The movie stream list is not valid JSON (";
    }
    void longLists() {
        QFETCH(QByteArray, separator);
        QFETCH(QByteArray, nameFill);
        QFETCH(QByteArray, fault);
        QFETCH(QString, message);
        // With the one-letter fill each name has 200 letters, so the names alone come to 12000
        // times 200, or 2.4 million bytes, enough for the size check below.
        constexpr int kCount = 12000;
        QByteArray body = "[\n";
        for (int i = 0; i < kCount; ++i) {
            if (i)
                body += separator;
            // Just this element is replaced, so a fault lies in the middle of the text with about
            // 6000 good elements on either side.
            if (i == 6000 && !fault.isEmpty())
                body += fault;
            else
                body += "{\"name\":\"" + QByteArray::number(i) +
                        nameFill.repeated(qMax(1, 200 / int(nameFill.size()))) +
                        "\",\"stream_id\":" + QByteArray::number(i) + ",\"container_extension\":\"mkv\"}";
        }
        body += "\n]\n";
        QVERIFY(body.size() > 2'000'000); // several parts
        // Read in pieces, the same list or the same error; only a faulty list is read whole.
        size_t largestRead = 0;
        // Stands in for the store and notes the largest piece asked for. A QVERIFY inside the
        // lambda marks the test as failed but leaves the lambda alone, not the test function.
        const CatalogueDecoder::PieceReader read = [&](size_t offset, char* into, size_t length) {
            QVERIFY(offset + length <= size_t(body.size()));
            largestRead = std::max(largestRead, length);
            std::memcpy(into, body.constData() + offset, length);
        };
        QString inPieces;
        try {
            const CatalogueRef movies =
                CatalogueDecoder().decode(CatalogueKind::Movie, size_t(body.size()), read);
            QCOMPARE(movies->size(), kCount);
            // Names are the index followed by the fill. mid(1) cuts the "0" from the first name,
            // and "11999" in front of the rest must give the last one.
            QCOMPARE(movies->name(kCount - 1), QString::number(kCount - 1) + movies->name(0).mid(1));
            // (Braces in names may put a guessed cut inside a string; such a list is read whole.)
            if (!nameFill.contains('}'))
                QVERIFY2(largestRead < size_t(body.size()) / 2, qPrintable(QString::number(largestRead)));
        } catch (const FormatError& e) {
            inPieces = e.message();
        }
        // Reading in pieces must fail for exactly the rows that expect a message.
        QCOMPARE(inPieces.isEmpty(), message.isEmpty());
        try {
            const CatalogueRef movies = decodeCatalogue(CatalogueKind::Movie, body);
            QVERIFY2(message.isEmpty(), "the list was accepted");
            QCOMPARE(movies->size(), kCount);
            // The id and the start of the name both equal the index, so a lost, doubled or swapped
            // part would show. Index 6000 is the element that the very long row replaces.
            for (int i : {0, 1, 2047, 2048, 6000, kCount - 1}) {
                QCOMPARE(movies->streamId(i), i);
                QVERIFY(movies->name(i).startsWith(QString::number(i)));
            }
            // "11999" has four digits more than "0", and the fill is the same length in both.
            QCOMPARE(movies->name(kCount - 1).size(), movies->name(0).size() + 4);
        } catch (const FormatError& e) {
            // An error is accepted only in a row that expects one; the next line then requires the
            // whole text to equal the one from reading in pieces.
            QVERIFY2(!message.isEmpty() && e.message().startsWith(message), qPrintable(e.message()));
            QCOMPARE(inPieces, e.message());
        }
    }

    void categoryTextForm_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<OptText>("expected");
        QTest::newRow("number") << QByteArray("5") << OptText("5");
        QTest::newRow("text") << QByteArray("\"5\"") << OptText("5");
        QTest::newRow("negative") << QByteArray("-3") << OptText("-3");
        QTest::newRow("null") << QByteArray("null") << OptText();
        // Category text is an identifier and is kept exactly, spaces and leading zero included,
        // while names are trimmed.
        QTest::newRow("text kept as it is") << QByteArray("\" 05 \"") << OptText(" 05 ");
    }
    void categoryTextForm() {
        QFETCH(QByteArray, value);
        QTEST(Channel::fromLiveEntry("{\"category_id\":" + value + "}").categoryId, "expected");
    }

    void catalogueSharesAndRewritesCategories() {
        // The category 5 appears once as text and once as a number, so both must end up as the
        // same category for the replacement to reach both.
        const CatalogueRef movies = decodeCatalogue(
            CatalogueKind::Movie, "[ {\"name\":\"ÉTÉ Indien\",\"stream_id\":1,\"category_id\":\"5\"}, "
                                  "{\"name\":\"Alpha\",\"stream_id\":2,\"category_id\":5}, "
                                  "{\"name\":\"Beta\",\"stream_id\":3,\"category_id\":\"9\"}, "
                                  "{\"name\":\"Gamma\",\"stream_id\":4}]");
        QCOMPARE(movies->size(), 4);
        // The search name is lower case beyond ASCII too: É becomes é, compared here as UTF-8
        // bytes.
        QCOMPARE(movies->searchName(0), std::string_view("été indien"));
        QCOMPARE(movies->searchName(1), std::string_view("alpha"));

        const CatalogueRef sameList = movies; // another screen holding the same items
        // The map may contain ids that no item uses, like "7". Items whose id is not in the map
        // keep it, as "9" does, and an item without a category stays without one.
        movies->replaceCategoryIds({{"5", "Action"}, {"7", "Drama"}});
        QCOMPARE(sameList->categoryId(0), QString("Action"));
        QCOMPARE(sameList->categoryId(1), QString("Action"));
        QCOMPARE(sameList->categoryId(2), QString("9"));
        QCOMPARE(sameList->categoryId(3), std::nullopt);
        // A channel built from the catalogue after the change carries the new text as well.
        QCOMPARE(sameList->at(1).categoryId, QString("Action"));
    }
};

// Starts the tests with a QCoreApplication, so they need no display but still have an event loop
// for the awaited tasks.
QTEST_GUILESS_MAIN(ChannelTest)
#include "tst_channel.moc"
