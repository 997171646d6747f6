// A workstation outlives a restart of its PostgreSQL server: reads go on,
// a save cut off by the restart is reported once as not saved, and saving
// again works. The test runs a server of its own (on its own port and data
// folder) so that it can stop and start it without disturbing other tests.
#include "db/DataModule.h"
#include "db/DbError.h"
#include "db/Reconnect.h"
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "registry/OwnerStore.h"
#include "registry/PropAnimalScreen.h"
#include "registry/RegistryFixture.h"
#include "support/RecordingServices.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

OwnerEdit person(const QString &nome, const QString &cpf, const QString &email)
{
    OwnerEdit e;
    e.owner.id_Unidade_Trabalho = 1;
    e.owner.Nome = nome;
    e.owner.Telefone_Residencial = QStringLiteral("(11)33334444");
    e.owner.Tipo_Pessoa = QStringLiteral("FÍSICA");
    e.owner.Num_CPF_CNPJ = cpf;
    e.owner.Email_Proprietario = email;
    Endereco &a = e.address;
    a.Id_Distrito = 3;
    a.NUM_LOGR = 1001;
    a.NUM_SEQU_LOGR = 1;
    a.TIP_LOGR = QStringLiteral("RUA");
    a.NOM_LOGR = QStringLiteral("JOANA D'ARC");
    a.NUM_IMOV_LOGR = 101;
    a.NUM_BAIR = 1;
    e.password = QStringLiteral("Segredo123");
    return e;
}

// A port nobody listens on now.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// The private server, driven through the same shell functions the test
// scripts use.
class PrivateServer {
public:
    bool start()
    {
        if (m_base.isEmpty()) {
            m_base = QStringLiteral("/tmp/zapo-reconnect-%1").arg(QCoreApplication::applicationPid());
            QDir(m_base).removeRecursively();
            m_port = freePort();
            if (m_port == 0)
                return false;
        }
        return run(QStringLiteral("private_pg_start \"$1\" \"$2\""));
    }
    bool stop() { return run(QStringLiteral("PGBASE=\"$1\"; private_pg_stop")); }
    bool restart() { return stop() && start(); }
    void remove()
    {
        if (m_base.isEmpty())
            return;
        stop();
        QDir(m_base).removeRecursively();
    }
    int port() const { return m_port; }

private:
    bool run(const QString &what)
    {
        const QString lib = qEnvironmentVariable("ZAPO_SOURCE_DIR") + QStringLiteral("/scripts/lib/private-pg.sh");
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(". \"$0\"; ") + what, lib, m_base,
                                        QString::number(m_port)});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning("%s", p.readAllStandardError().constData());
            return false;
        }
        return true;
    }
    QString m_base;
    int m_port = 0;
};

bool serverBinariesHere()
{
    return geteuid() == 0 && !QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()
           && QFileInfo::exists(qEnvironmentVariable("ZAPO_SOURCE_DIR") + QStringLiteral("/scripts/lib/private-pg.sh"));
}

} // namespace

class TestReconnect : public QObject {
    Q_OBJECT
    PrivateServer m_server;
    std::unique_ptr<DataModule> m_dm;

private slots:
    void initTestCase()
    {
        if (!serverBinariesHere())
            QSKIP("needs root and the PostgreSQL server programs");
        QVERIFY(m_server.start());
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
            admin.setHostName(QStringLiteral("127.0.0.1"));
            admin.setPort(m_server.port());
            admin.setUserName(QStringLiteral("zapo"));
            admin.setPassword(QStringLiteral("zapo"));
            admin.setDatabaseName(QStringLiteral("postgres"));
            QVERIFY(admin.open());
            QSqlQuery q(admin);
            QVERIFY(q.exec(QStringLiteral("create database zapo_reconnect")));
            q = QSqlQuery();
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
        m_dm = std::make_unique<DataModule>(
            DatabaseSpec::parse(QStringLiteral("postgresql://zapo:zapo@127.0.0.1:%1/zapo_reconnect").arg(m_server.port())));
        Schema::create(*m_dm);
        RegistryFixture::fill(*m_dm);
    }

    void cleanupTestCase()
    {
        m_dm.reset();
        m_server.remove();
    }

    void readsGoOnAfterRestart()
    {
        Connection &c = m_dm->main();
        OwnerStore store(c);
        const int id = store.insert(person(QStringLiteral("ANA SOUZA"), QStringLiteral("52998224725"), QStringLiteral("ana@exemplo.com")));
        QVERIFY(m_server.restart());
        const auto d = store.load(id);
        QVERIFY(d);
        QCOMPARE(d->owner.Nome, QStringLiteral("ANA SOUZA"));
        // The address connection comes back with its own search path.
        QVERIFY(m_server.restart());
        Connection &padrao = m_dm->connection(DataModule::PadraoName);
        QVERIFY(Sql::scalar(padrao, QStringLiteral("select count(*) from Bairro")).toInt() > 0);
        QVERIFY(!Reconnect::isLost(c));
    }

    void cutOffSaveIsReportedAndCanBeRepeated()
    {
        Connection &c = m_dm->main();
        OwnerStore store(c);
        const int owners = Sql::scalar(c, QStringLiteral("select count(*) from proprietario")).toInt();
        const int addresses = Sql::scalar(c, QStringLiteral("select count(*) from endereco")).toInt();
        const OwnerEdit maria = person(QStringLiteral("MARIA LIMA"), QStringLiteral("11144477735"), QStringLiteral("maria@exemplo.com"));
        // The server restarts in the middle of the save.
        store.afterStep = [this](const QString &step) {
            if (step == QLatin1String("endereco"))
                QVERIFY(m_server.restart());
        };
        try {
            store.insert(maria);
            QFAIL("a save cut off by a restart was reported as saved");
        } catch (const ConnectionLost &e) {
            QCOMPARE(e.text(), Reconnect::lostWriteText());
            QVERIFY(e.text().contains(QStringLiteral("Nada foi gravado")));
        }
        QVERIFY(!c.inTransaction());
        store.afterStep = nullptr;
        QCOMPARE(Sql::scalar(c, QStringLiteral("select count(*) from proprietario")).toInt(), owners);
        QCOMPARE(Sql::scalar(c, QStringLiteral("select count(*) from endereco")).toInt(), addresses);
        const int id = store.insert(maria);
        QCOMPARE(store.load(id)->owner.Nome, QStringLiteral("MARIA LIMA"));

        // A single write outside a transaction: refused once, then it goes.
        QVERIFY(m_server.restart());
        const QString rename = QStringLiteral("update proprietario set Nome = 'MARIA LIMA SILVA' where Id_Proprietario = :i");
        try {
            Sql::exec(c, rename, {{QStringLiteral("i"), id}});
            QFAIL("a write on a dead connection was reported as done");
        } catch (const ConnectionLost &) {
        }
        QCOMPARE(store.load(id)->owner.Nome, QStringLiteral("MARIA LIMA"));
        Sql::exec(c, rename, {{QStringLiteral("i"), id}});
        QCOMPARE(store.load(id)->owner.Nome, QStringLiteral("MARIA LIMA SILVA"));
    }

    // One action, one box at most: after a restart the owner screen opens
    // and loads an owner without any; with the server down it says so once.
    void ownerScreenAfterRestart()
    {
        RecordingMessages msgs;
        const int id = Sql::scalar(m_dm->main(), QStringLiteral("select min(Id_Proprietario) from proprietario")).toInt();
        QVERIFY(m_server.restart());
        {
            PropAnimalScreen s;
            QCOMPARE(msgs.texts(), QStringList());
            s.loadOwner(id, 0);
            QCOMPARE(msgs.texts(), QStringList());
            QCOMPARE(s.ownerName(), QStringLiteral("ANA SOUZA"));
        }
        QVERIFY(m_server.stop());
        {
            PropAnimalScreen s;
            QVERIFY2(msgs.shown.size() <= 1, qPrintable(msgs.texts().join(QLatin1Char('|'))));
        }
        QVERIFY(m_server.start());
        msgs.clear();
        QTest::qWait(2100); // a later action is a new one: it may say so again
        PropAnimalScreen s;
        s.loadOwner(id, 0);
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(s.ownerName(), QStringLiteral("ANA SOUZA"));
    }
};

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
