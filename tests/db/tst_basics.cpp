// Formats, the password digest, Windows-1252 and database addresses: the
// small rules every screen relies on.
#include "db/DatabaseSpec.h"
#include "db/Dialect.h"
#include "db/Formats.h"
#include "db/PasswordDigest.h"
#include "db/TextCodec.h"

#include <QCryptographicHash>
#include <QTest>

class TestBasics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Formats::install(); }

    void digestMatchesPublishedVector()
    {
        QCOMPARE(PasswordDigest::of(QStringLiteral("abc")),
                 QStringLiteral("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                                "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"));
        QCOMPARE(PasswordDigest::of(QStringLiteral("abc")).size(), 128);
    }

    void digestIgnoresSurroundingBlanksButNotCase()
    {
        const QString d = PasswordDigest::of(QStringLiteral("Segredo1"));
        QCOMPARE(PasswordDigest::of(QStringLiteral("  Segredo1\t ")), d);
        QVERIFY(PasswordDigest::of(QStringLiteral("SEGREDO1")) != d);
        QVERIFY(PasswordDigest::of(QStringLiteral("Segredo 1")) != d);
    }

    void digestUsesWindows1252Bytes()
    {
        // "ç" is one byte (0xE7) and "€" is 0x80 in Windows-1252, not UTF-8.
        QCOMPARE(PasswordDigest::of(QStringLiteral("ç€")),
                 QString::fromLatin1(QCryptographicHash::hash(QByteArray("\xE7\x80"), QCryptographicHash::Sha512).toHex()));
    }

    void passwordOutsideWindows1252IsRefused()
    {
        QVERIFY(!PasswordDigest::acceptable(QStringLiteral("senha\u4E2D")));
        QVERIFY(PasswordDigest::of(QStringLiteral("senha\u4E2D")).isEmpty());
        QVERIFY(PasswordDigest::acceptable(QStringLiteral("Ação€")));
    }

    void cp1252RoundTrip()
    {
        const QString s = QStringLiteral("José Ação € – “x” Œ");
        bool ok = false;
        const QByteArray b = Cp1252::encode(s, &ok);
        QVERIFY(ok);
        QCOMPARE(b.size(), s.size());
        QCOMPARE(Cp1252::decode(b), s);
        Cp1252::encode(QStringLiteral("\u0100"), &ok);
        QVERIFY(!ok);
    }

    void datesAndNumbers()
    {
        QCOMPARE(Formats::date(QDate(2024, 12, 31)), QStringLiteral("31/12/2024"));
        QCOMPARE(Formats::number(1.5), QStringLiteral("1,5"));
        QCOMPARE(Formats::number(1234.5, 2), QStringLiteral("1234,50"));
        QCOMPARE(QLocale().toString(1.5), QStringLiteral("1,5"));
        bool ok = false;
        QCOMPARE(Formats::parseNumber(QStringLiteral("1,5"), &ok), 1.5);
        QVERIFY(ok);
        QCOMPARE(Formats::parseNumber(QStringLiteral("1.234,5")), 1234.5);
        Formats::parseNumber(QStringLiteral("abc"), &ok);
        QVERIFY(!ok);
    }

    void centuryWindow_data()
    {
        QTest::addColumn<int>("yy");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("year");
        QTest::newRow("00 in 2026") << 0 << 2026 << 2000;
        QTest::newRow("75 in 2026") << 75 << 2026 << 2075;
        QTest::newRow("76 in 2026") << 76 << 2026 << 1976;
        QTest::newRow("99 in 2026") << 99 << 2026 << 1999;
        QTest::newRow("50 in 2000") << 50 << 2000 << 1950;
        QTest::newRow("49 in 2000") << 49 << 2000 << 2049;
        QTest::newRow("51 in 2000") << 51 << 2000 << 1951;
    }
    void centuryWindow()
    {
        QFETCH(int, yy);
        QFETCH(int, current);
        QFETCH(int, year);
        QCOMPARE(Formats::expandYear(yy, current), year);
    }

    void parseDates()
    {
        QCOMPARE(Formats::parseDate(QStringLiteral("31/12/24"), 2026), QDate(2024, 12, 31));
        QCOMPARE(Formats::parseDate(QStringLiteral("01/02/80"), 2026), QDate(1980, 2, 1));
        QCOMPARE(Formats::parseDate(QStringLiteral("31/12/1924"), 2026), QDate(1924, 12, 31));
        QVERIFY(!Formats::parseDate(QStringLiteral("31/02/2024")).isValid());
        QVERIFY(!Formats::parseDate(QStringLiteral("__/__/____")).isValid());
    }

    void foldingIgnoresCaseAndAccents()
    {
        QCOMPARE(foldText(QStringLiteral("JOSÉ Conceição")), QStringLiteral("jose conceicao"));
        QCOMPARE(foldText(QStringLiteral("JOSE")), foldText(QStringLiteral("josé")));
    }

    void databaseAddresses()
    {
        DatabaseSpec s = DatabaseSpec::parse(QStringLiteral("postgresql://ana:segredo@db.example:6543/zapo"));
        QCOMPARE(s.kind, DatabaseSpec::Kind::PostgreSQL);
        QCOMPARE(s.host, QStringLiteral("db.example"));
        QCOMPARE(s.port, 6543);
        QCOMPARE(s.database, QStringLiteral("zapo"));
        QCOMPARE(s.password, QStringLiteral("segredo"));
        QVERIFY(!s.display().contains(QStringLiteral("segredo")));

        s = DatabaseSpec::parse(QStringLiteral("odbc:DRIVER={X};SERVER=h;PWD=segredo"));
        QCOMPARE(s.kind, DatabaseSpec::Kind::Odbc);
        QVERIFY(!s.display().contains(QStringLiteral("segredo")));
        QCOMPARE(DatabaseSpec::parse(QStringLiteral("odbc:")).dsn, QStringLiteral("ZAPO_ODBC"));

        s = DatabaseSpec::parse(QStringLiteral("/tmp/x/zapo.db"));
        QCOMPARE(s.kind, DatabaseSpec::Kind::SQLite);
        QCOMPARE(s.padraoPath(), QStringLiteral("/tmp/x/zapo-padrao.db"));

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DatabaseSpec::parse(QStringLiteral("postgresql://host")));
    }

    void parameterListOrder()
    {
        DatabaseSpec s = DatabaseSpec::parse(QStringLiteral("postgresql://ana:pw@servidor-zapo-01:5432/zapo"));
        const QStringList l = s.parameterLines(QStringLiteral("zapo"));
        QCOMPARE(l.first(), QStringLiteral("DATABASE NAME=zapo"));
        QCOMPARE(l.last(), QStringLiteral("PASSWORD=pw"));
        QVERIFY(l.contains(QStringLiteral("ODBC DSN=ZAPO_ODBC")));
        QVERIFY(l.contains(QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT")));
    }
};

QTEST_GUILESS_MAIN(TestBasics)
#include "tst_basics.moc"
