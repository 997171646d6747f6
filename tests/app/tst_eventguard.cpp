// An exception that no screen handled ends at the application object: one
// standard box in Portuguese, the driver's words in the log only, and the
// program, the screen and every other window go on; the same action works
// again once the cause is gone (a table renamed back, the PostgreSQL server
// started again). Runs under the program's own application object.
#include "../registry/RegistryFixture.h"
#include "app/GuardedApplication.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "db/Reconnect.h"
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "registry/Endereco_AnimalScreen.h"
#include "support/RecordingServices.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <unistd.h>

namespace {

// Owner 1 ANA; her animals 10 REX, with one address, and 11 MEL, without.
void seed(DataModule &dm)
{
    RegistryFixture::fill(dm);
    Connection &c = dm.main();
    Sql::exec(c, QStringLiteral("insert into endereco (NUM_LOGR, NOM_LOGR, NUM_IMOV_LOGR) values (1001, 'RUA VELHA', 10)"));
    const QVariantMap h{{QStringLiteral("h"), Sql::scalar(c, QStringLiteral("select max(Id_Endereco) from endereco"))}};
    Sql::exec(c, QStringLiteral("insert into proprietario (Id_Proprietario, Nome, Id_Endereco) values (1, 'ANA', :h)"), h);
    Sql::exec(c, QStringLiteral("insert into animal (Id_Animal, Id_Proprietario, Nome) values (10, 1, 'REX'), (11, 1, 'MEL')"));
    Sql::exec(c, QStringLiteral("insert into endereco_animal (Id_Animal, Id_Endereco) values (10, :h)"), h);
}

// The clerk picks another animal in the drop-down, with the keyboard.
void pick(Endereco_AnimalScreen &s, Qt::Key key)
{
    QTest::keyClick(s.animalBox(), key);
}

// A PostgreSQL server of this test's own, which it may stop and start.
class PrivateServer {
public:
    static constexpr int Port = 54517;
    ~PrivateServer() { remove(); }
    bool start() { return run(QStringLiteral("private_pg_start \"$1\" \"$2\"")); }
    bool stop() { return run(QStringLiteral("PGBASE=\"$1\"; private_pg_stop")); }
    void remove()
    {
        stop();
        QDir(m_base).removeRecursively();
    }
    static bool possible()
    {
        return geteuid() == 0 && QDir(QStringLiteral("/usr/lib/postgresql")).exists()
               && QFileInfo::exists(qEnvironmentVariable("ZAPO_SOURCE_DIR") + QStringLiteral("/scripts/lib/private-pg.sh"));
    }

private:
    bool run(const QString &what)
    {
        const QString lib = qEnvironmentVariable("ZAPO_SOURCE_DIR") + QStringLiteral("/scripts/lib/private-pg.sh");
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(". \"$0\"; ") + what, lib, m_base, QString::number(Port)});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning("%s", p.readAllStandardError().constData());
            return false;
        }
        return true;
    }
    QString m_base = QStringLiteral("/tmp/zapo-eventguard-%1").arg(QCoreApplication::applicationPid());
};

} // namespace

class TestEventGuard : public QObject {
    Q_OBJECT
private slots:
    void anyExceptionIsOneBox()
    {
        RecordingMessages msg;
        QWidget other;
        other.show();
        QPointer<QWidget> alive(&other);
        QTimer::singleShot(0, [] { throw std::runtime_error("estado impossível"); });
        QTest::qWait(50);
        QCOMPARE(msg.shown.size(), 1);
        QCOMPARE(msg.shown.at(0).kind, QStringLiteral("error"));
        QVERIFY(msg.last().startsWith(QStringLiteral("Ocorreu um erro inesperado")));
        QVERIFY(alive && alive->isVisible());
        // And on: the loop still turns.
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
        QCOMPARE(msg.shown.size(), 1);
    }

    void tableRenamed_data() { addEngineRows(); }
    void tableRenamed()
    {
        ZAPO_TEST_DB(t);
        seed(t->dm());
        Connection &c = t->main();
        RecordingMessages msg;
        Endereco_AnimalScreen s(nullptr, &c);
        s.show();
        s.loadOwner(1, 10);
        QCOMPARE(s.historyModel()->rowCount(), 1);

        Sql::exec(c, QStringLiteral("alter table endereco_animal rename to endereco_animal_velho"));
        pick(s, Qt::Key_Down);
        QCOMPARE(s.animalBox()->currentText(), QStringLiteral("MEL"));
        QCOMPARE(msg.shown.size(), 1);
        QCOMPARE(msg.shown.at(0).kind, QStringLiteral("error"));
        // Portuguese, without the driver's words.
        QVERIFY2(msg.last().startsWith(QStringLiteral("Erro ao acessar o banco de dados")), qPrintable(msg.last()));
        QVERIFY(!msg.last().contains(QStringLiteral("endereco_animal"), Qt::CaseInsensitive));
        QVERIFY(s.isVisible());

        Sql::exec(c, QStringLiteral("alter table endereco_animal_velho rename to endereco_animal"));
        pick(s, Qt::Key_Up);
        QCOMPARE(s.animalBox()->currentText(), QStringLiteral("REX"));
        QCOMPARE(s.historyModel()->rowCount(), 1);
        QCOMPARE(msg.shown.size(), 1);
    }

    void serverStopped()
    {
        if (!PrivateServer::possible())
            QSKIP("needs root and the PostgreSQL server programs");
        PrivateServer server;
        QVERIFY(server.start());
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
            admin.setHostName(QStringLiteral("127.0.0.1"));
            admin.setPort(PrivateServer::Port);
            admin.setUserName(QStringLiteral("zapo"));
            admin.setPassword(QStringLiteral("zapo"));
            admin.setDatabaseName(QStringLiteral("postgres"));
            QVERIFY(admin.open());
            QSqlQuery q(admin);
            QVERIFY(q.exec(QStringLiteral("create database zapo_guard")));
            q = QSqlQuery();
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
        {
            DataModule dm(DatabaseSpec::parse(QStringLiteral("postgresql://zapo:zapo@127.0.0.1:%1/zapo_guard").arg(PrivateServer::Port)));
            Schema::create(dm);
            seed(dm);
            RecordingMessages msg;
            QWidget other;
            other.show();
            Endereco_AnimalScreen s(nullptr, &dm.main());
            s.show();
            s.loadOwner(1, 10);
            QCOMPARE(s.historyModel()->rowCount(), 1);

            QVERIFY(server.stop());
            pick(s, Qt::Key_Down);
            QCOMPARE(msg.shown.size(), 1);
            QCOMPARE(msg.last(), Reconnect::lostReadText());
            QVERIFY(s.isVisible() && other.isVisible());

            QVERIFY(server.start());
            pick(s, Qt::Key_Up);
            QCOMPARE(s.animalBox()->currentText(), QStringLiteral("REX"));
            QCOMPARE(s.historyModel()->rowCount(), 1);
            QCOMPARE(msg.shown.size(), 1);
        }
    }
};

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    TestEventGuard t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_eventguard.moc"
