#pragma once
#include <QString>
#include <QStringList>

// Where the program's databases are. Written by people as one text:
//   /path/to/zapo.db                          embedded SQLite (address and
//                                             sibling databases as files beside it)
//   postgresql://user:password@host:port/db   a shared PostgreSQL server
//   odbc:ZAPO_ODBC   or   odbc:DRIVER={...};SERVER=...   an ODBC data source
struct DatabaseSpec {
    enum class Kind { SQLite, PostgreSQL, Odbc };
    Kind kind = Kind::SQLite;

    QString path;              // SQLite main file
    QString host;              // PostgreSQL
    int port = 5432;
    QString database;          // main database name (PostgreSQL, ODBC)
    QString user;
    QString password;
    QString dsn;               // ODBC data source name, or a whole connection string
    QString padraoDatabase = QStringLiteral("padrao");
    QString keldaDatabase = QStringLiteral("kelda");

    // Parses the forms above; an empty text gives the default embedded file.
    // Throws std::invalid_argument with a message for people.
    static DatabaseSpec parse(const QString &text);
    static QString defaultSqlitePath();

    // SQLite: the files of the address and sibling databases.
    QString padraoPath() const;
    QString keldaPath() const;

    // The same text without the password, for messages.
    QString display() const;

    // The connection's parameter list, in its fixed order, for one logical
    // database ("DATABASE NAME=..." first, "PASSWORD=..." last).
    QStringList parameterLines(const QString &databaseName) const;
};

// Reads the deployment settings: command line options --database and
// --config, then the [database] section of the configuration file (by default
// zapo.ini in the user's configuration folder), then the embedded default.
DatabaseSpec databaseSpecFromSettings(const QStringList &arguments);

// Where the settings come from: the --database text of the command line
// (empty when none) and the configuration file in use.
struct SettingsSources {
    QString database;
    QString configFile;
};
SettingsSources settingsSources(const QStringList &arguments);

// True when a database text (URL or ODBC connection string) holds a password.
bool databaseTextHasPassword(const QString &text);
