// The login window, the session record, the change of password and the
// first-run set-up, on real databases with the real dialogs.
#include "AppSeed.h"
#include "app/Application.h"
#include "app/FirstRunDialog.h"
#include "app/Login_2Screen.h"
#include "app/ProgramExit.h"
#include "app/Accounts.h"
#include "app/TracaSenhaScreen.h"
#include "db/DataModule.h"
#include "db/PasswordDigest.h"
#include "db/Session.h"
#include "db/Sql.h"
#include "support/RecordingServices.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Seeded {
    int ana = 0, bruno = 0, joana = 0, iris = 0;
};

Seeded seed(Connection &c)
{
    using namespace AppSeed;
    unit(c, 3, QStringLiteral("Centro"));
    unit(c, 4, QStringLiteral("Norte"), QStringLiteral("INATIVO"));
    unit(c, 5, QStringLiteral("Sul"));
    unit(c, 15, QStringLiteral("Web"));
    profile(c, 7, QStringLiteral("Atendente"));
    profile(c, 8, QStringLiteral("Gerente"));
    Seeded s;
    auto mk = [](QString nome, QString login, int unidade, int perfil) {
        User u;
        u.nome = nome;
        u.login = login;
        u.unidade = unidade;
        u.perfil = perfil;
        u.password = QStringLiteral("Segredo1");
        return u;
    };
    s.bruno = user(c, mk(QStringLiteral("bruno"), QStringLiteral("bruno"), 3, 8));
    s.ana = user(c, mk(QStringLiteral("Ana"), QStringLiteral("ana"), 3, 7));
    User u = mk(QStringLiteral("Carla"), QStringLiteral("carla"), 3, 7);
    u.bloqueado = QStringLiteral("SIM");
    user(c, u);
    u = mk(QStringLiteral("Cida"), QStringLiteral("cida"), 3, 7);
    u.bloqueado = QStringLiteral("NÃO"); // an owner's web account spelling: not a staff "NAO"
    user(c, u);
    u = mk(QStringLiteral("Davi"), QStringLiteral("davi"), 3, 7);
    u.inativo = QStringLiteral("SIM");
    user(c, u);
    u = mk(QStringLiteral("Elisa"), QStringLiteral("elisa"), 3, 7);
    u.status = QStringLiteral("INATIVO");
    user(c, u);
    user(c, mk(QStringLiteral("Fabio"), QString(), 3, 7));
    user(c, mk(QStringLiteral("Gil"), QStringLiteral("   "), 3, 7));
    u = mk(QStringLiteral("Hugo"), QString(), 3, 7);
    u.nullLogin = true;
    user(c, u);
    user(c, mk(QString(), QStringLiteral("semnome"), 3, 7));
    s.iris = user(c, mk(QStringLiteral("Iris"), QStringLiteral("iris"), 15, 7));
    u = mk(QStringLiteral("Joana"), QStringLiteral("joana"), 5, 8);
    u.password = QStringLiteral("sul123");
    u.senha = QStringLiteral("velha");
    s.joana = user(c, u);
    return s;
}

QStringList items(QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        usuarioLogado() = TUsuarioLogado();
        ProgramExit::setHandler([](int) {});
    }
    void cleanup() { ProgramExit::setHandler(nullptr); }

    void listsOfferOnlyWhoMayLogIn_data() { addEngineRows(); }
    void listsOfferOnlyWhoMayLogIn()
    {
        ZAPO_TEST_DB(t);
        APP_NEEDS_TABLES(t);
        const Seeded s = seed(t->main());
        RecordingMessages msg;
        Login_2Screen dlg(nullptr);
        dlg.loadUnits();
        const QStringList units = items(dlg.unitList());
        QVERIFY(units.contains(QStringLiteral("3 - CENTRO")));
        QVERIFY(units.contains(QStringLiteral("5 - SUL")));
        QVERIFY(units.contains(QStringLiteral("15 - WEB")));
        QVERIFY(!units.contains(QStringLiteral("4 - NORTE")));
        QCOMPARE(dlg.unitList()->currentIndex(), -1);

        // Blocked, inactive, not active, without login or name: not offered.
        QVERIFY(dlg.pickUnit(3));
        QCOMPARE(items(dlg.userList()), (QStringList{QStringLiteral("ANA"), QStringLiteral("BRUNO")}));
        QCOMPARE(dlg.userList()->currentText(), QString());

        QVERIFY(dlg.pickUser(s.ana));
        QCOMPARE(dlg.userPanel()->text(), QStringLiteral("%1 - ANA").arg(s.ana));
        QCOMPARE(dlg.profilePanel()->text(), QStringLiteral("ATENDENTE"));

        // Nobody of unit 15 may log in.
        QVERIFY(dlg.pickUnit(15));
        QVERIFY(items(dlg.userList()).isEmpty());
        QVERIFY(!dlg.pickUser(s.iris));
        QVERIFY(msg.shown.isEmpty());
    }

    void okChecksInOrder_data() { addEngineRows(); }
    void okChecksInOrder()
    {
        ZAPO_TEST_DB(t);
        APP_NEEDS_TABLES(t);
        const Seeded s = seed(t->main());
        RecordingMessages msg;
        int configured = 0;
        Login_2Screen dlg([&configured] { ++configured; });
        dlg.loadUnits();
        dlg.passwordBox()->setText(QStringLiteral("Segredo1"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(msg.last(), QStringLiteral("Selecione a unidade de trabalho!"));
        dlg.pickUnit(3);
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(msg.last(), QStringLiteral("Selecione o usuário!"));
        dlg.pickUser(s.ana);
        dlg.passwordBox()->setText(QStringLiteral("   "));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(msg.last(), QStringLiteral("Falta digitar a senha!"));
        // Case counts.
        dlg.passwordBox()->setText(QStringLiteral("segredo1"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(msg.last(), QStringLiteral("Senha invalida!"));
        // Another user's password is not this user's.
        dlg.passwordBox()->setText(QStringLiteral("sul123"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(msg.last(), QStringLiteral("Senha invalida!"));
        // A character Windows-1252 cannot hold is refused, not guessed at.
        dlg.passwordBox()->setText(QStringLiteral("Segredo1\u2713"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(msg.last(), PasswordDigest::unacceptableMessage());
        QCOMPARE(msg.shown.size(), 6);
        for (const auto &m : msg.shown)
            QCOMPARE(m.kind, QStringLiteral("information"));
        QCOMPARE(configured, 0);
        QVERIFY(usuarioLogado().IdUsuario.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));

        // Blanks around the password do not count.
        QSignalSpy spy(&dlg, &Login_2Screen::loggedIn);
        dlg.passwordBox()->setText(QStringLiteral("  Segredo1 \t"));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(msg.shown.size(), 6);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(configured, 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const TUsuarioLogado &u = usuarioLogado();
        QCOMPARE(u.IdUsuario, QString::number(s.ana));
        QCOMPARE(u.IdPerfil, QStringLiteral("7"));
        QCOMPARE(u.IdUnidadeTrabalho, QStringLiteral("3"));
        QCOMPARE(u.NomeUsuario, QStringLiteral("ANA"));
        QCOMPARE(u.Login, QStringLiteral("ana"));
        QCOMPARE(u.Senha, QStringLiteral("legado"));
        QCOMPARE(u.NomeUnidade, QStringLiteral("Centro"));
        QCOMPARE(u.NomePerfil, QStringLiteral("Atendente"));
    }

    void anotherUnitDropsThePickedUser_data() { addEngineRows(); }
    void anotherUnitDropsThePickedUser()
    {
        ZAPO_TEST_DB(t);
        APP_NEEDS_TABLES(t);
        const Seeded s = seed(t->main());
        RecordingMessages msg;
        Login_2Screen dlg(nullptr);
        dlg.pickUnit(3);
        dlg.pickUser(s.bruno);
        dlg.passwordBox()->setText(QStringLiteral("Segredo1"));
        dlg.pickUnit(5);
        QCOMPARE(items(dlg.userList()), QStringList{QStringLiteral("JOANA")});
        QCOMPARE(dlg.userList()->currentText(), QString());
        QVERIFY(dlg.userPanel()->text().isEmpty());
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(msg.last(), QStringLiteral("Selecione o usuário!"));
        QVERIFY(usuarioLogado().IdUsuario.isEmpty());
    }

    void laterLoginReplacesTheWholeSession_data() { addEngineRows(); }
    void laterLoginReplacesTheWholeSession()
    {
        ZAPO_TEST_DB(t);
        APP_NEEDS_TABLES(t);
        const Seeded s = seed(t->main());
        RecordingMessages msg;
        {
            Login_2Screen dlg(nullptr);
            dlg.pickUnit(3);
            dlg.pickUser(s.ana);
            dlg.passwordBox()->setText(QStringLiteral("Segredo1"));
            dlg.confirm();
        }
        QCOMPARE(usuarioLogado().Login, QStringLiteral("ana"));
        // A failed attempt changes nothing.
        {
            Login_2Screen dlg(nullptr);
            dlg.pickUnit(5);
            dlg.pickUser(s.joana);
            dlg.passwordBox()->setText(QStringLiteral("Segredo1"));
            dlg.confirm();
            QCOMPARE(msg.last(), QStringLiteral("Senha invalida!"));
            QCOMPARE(usuarioLogado().Login, QStringLiteral("ana"));
            dlg.passwordBox()->setText(QStringLiteral("sul123"));
            dlg.confirm();
        }
        const TUsuarioLogado &u = usuarioLogado();
        QCOMPARE(u.IdUsuario, QString::number(s.joana));
        QCOMPARE(u.IdPerfil, QStringLiteral("8"));
        QCOMPARE(u.IdUnidadeTrabalho, QStringLiteral("5"));
        QCOMPARE(u.NomeUsuario, QStringLiteral("JOANA"));
        QCOMPARE(u.Login, QStringLiteral("joana"));
        QCOMPARE(u.Senha, QStringLiteral("velha"));
        QCOMPARE(u.NomeUnidade, QStringLiteral("Sul"));
        QCOMPARE(u.NomePerfil, QStringLiteral("Gerente"));
    }

    void accentedNamesAreUpperCasedWhole_data() { addEngineRows(); }
    void accentedNamesAreUpperCasedWhole()
    {
        ZAPO_TEST_DB(t);
        APP_NEEDS_TABLES(t);
        Connection &c = t->main();
        AppSeed::unit(c, 3, QStringLiteral("Centro"));
        AppSeed::profile(c, 7, QStringLiteral("gerência"));
        AppSeed::User u;
        u.nome = QStringLiteral("joão");
        u.login = QStringLiteral("joao");
        u.unidade = 3;
        u.perfil = 7;
        u.password = QStringLiteral("Segredo1");
        const int joao = AppSeed::user(c, u);
        RecordingMessages msg;
        {
            Login_2Screen dlg(nullptr);
            QVERIFY(dlg.pickUnit(3));
            QCOMPARE(items(dlg.userList()), QStringList{QStringLiteral("JOÃO")});
            QVERIFY(dlg.pickUser(joao));
            QCOMPARE(dlg.profilePanel()->text(), QStringLiteral("GERÊNCIA"));
            dlg.passwordBox()->setText(QStringLiteral("Segredo1"));
            dlg.confirm();
        }
        QCOMPARE(usuarioLogado().NomeUsuario, QStringLiteral("JOÃO"));

        // Accounts made outside the screens are stored upper-cased as well.
        NewUser n;
        n.unitName = QStringLiteral("centro");
        n.name = QStringLiteral("zé maria");
        n.login = QStringLiteral("ze");
        n.password = QStringLiteral("Segredo1");
        n.profileId = 7;
        const int ze = addUserAccount(c, n);
        QCOMPARE(Sql::text(Sql::scalar(c, QStringLiteral("select Nome from usuario where Id_Usuario = :i"), {{QStringLiteral("i"), ze}})),
                 QStringLiteral("ZÉ MARIA"));
        QCOMPARE(Sql::scalar(c, QStringLiteral("select Id_Unidade_Trabalho from usuario where Id_Usuario = :i"), {{QStringLiteral("i"), ze}}).toInt(), 3);
    }

    void enterMovesOnAndSairEndsTheProgram()
    {
        auto t = TestDatabase::create(QStringLiteral("sqlite"));
        APP_NEEDS_TABLES(t);
        seed(t->main());
        QList<int> exits;
        ProgramExit::setHandler([&exits](int code) { exits << code; });
        Login_2Screen dlg(nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.unitList()->count() > 0, true);
        dlg.unitList()->setFocus();
        QTest::keyClick(dlg.unitList(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.userList());
        QTest::keyClick(dlg.userList(), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), dlg.passwordBox());
        // Escape does not close it: the window has no way out but its buttons.
        QTest::keyClick(dlg.passwordBox(), Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        QTest::mouseClick(dlg.exitButton(), Qt::LeftButton);
        QCOMPARE(exits, QList<int>{0});
        QVERIFY(ProgramExit::requested());
        QVERIFY(!dlg.isVisible());
    }

    void changeOfPasswordChangesWhatTheLoginChecks_data() { addEngineRows(); }
    void changeOfPasswordChangesWhatTheLoginChecks()
    {
        ZAPO_TEST_DB(t);
        APP_NEEDS_TABLES(t);
        const Seeded s = seed(t->main());
        Connection &c = t->main();
        RecordingMessages msg;
        usuarioLogado().IdUsuario = QString::number(s.ana);
        TracaSenhaScreen w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.currentBox()->setFocus();
        QTest::keyClick(w.currentBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.newBox());
        QTest::keyClick(w.newBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.confirmationBox());
        QVERIFY(msg.shown.isEmpty()); // Enter never pressed OK
        auto press = [&w] { QTest::mouseClick(w.okButton(), Qt::LeftButton); };
        press();
        QCOMPARE(msg.last(), QStringLiteral("Falta digitar a senha atual."));
        w.currentBox()->setText(QStringLiteral("Segredo1"));
        press();
        QCOMPARE(msg.last(), QStringLiteral("Falta digitar a senha nova."));
        w.newBox()->setText(QStringLiteral("Nova Senha"));
        press();
        QCOMPARE(msg.last(), QStringLiteral("Falta digitar a confirmação da nova senha."));
        w.confirmationBox()->setText(QStringLiteral("Nova senha"));
        press();
        QCOMPARE(msg.last(), QStringLiteral("A confirmação da senha não confere com a nova senha."));
        w.confirmationBox()->setText(QStringLiteral(" Nova Senha "));
        w.currentBox()->setText(QStringLiteral("SEGREDO1"));
        press();
        QCOMPARE(msg.last(), QStringLiteral("Senha atual não confere."));
        QCOMPARE(AppSeed::digestOf(c, s.ana), PasswordDigest::of(QStringLiteral("Segredo1")));

        w.currentBox()->setText(QStringLiteral("Segredo1"));
        press();
        QCOMPARE(msg.last(), QStringLiteral("Operação realizada com sucesso!"));
        QCOMPARE(msg.shown.last().kind, QStringLiteral("information"));
        QCOMPARE(AppSeed::digestOf(c, s.ana), PasswordDigest::of(QStringLiteral("Nova Senha")));
        // The legacy column stays as it was; others' passwords are untouched.
        QCOMPARE(Sql::text(Sql::scalar(c, QStringLiteral("select Senha from usuario where Id_Usuario = :id"),
                                       {{QStringLiteral("id"), s.ana}})),
                 QStringLiteral("legado"));
        QCOMPARE(AppSeed::digestOf(c, s.bruno), PasswordDigest::of(QStringLiteral("Segredo1")));

        // The old password no longer logs in; the new one does, with its case.
        auto logIn = [&](const QString &password) {
            usuarioLogado() = TUsuarioLogado();
            Login_2Screen dlg(nullptr);
            dlg.pickUnit(3);
            dlg.pickUser(s.ana);
            dlg.passwordBox()->setText(password);
            dlg.confirm();
            return usuarioLogado().IdUsuario == QString::number(s.ana);
        };
        QVERIFY(!logIn(QStringLiteral("Segredo1")));
        QVERIFY(!logIn(QStringLiteral("NOVA SENHA")));
        QVERIFY(logIn(QStringLiteral("Nova Senha")));
    }

    void failedPasswordSaveLeavesTheOldOne()
    {
        // SQLite lets a trigger refuse the update without a server language.
        auto t = TestDatabase::create(QStringLiteral("sqlite"));
        APP_NEEDS_TABLES(t);
        const Seeded s = seed(t->main());
        Connection &c = t->main();
        Sql::exec(c, QStringLiteral("create trigger recusa before update of senha_crip on usuario "
                                    "begin select raise(abort, 'gravação recusada'); end"));
        RecordingMessages msg;
        usuarioLogado().IdUsuario = QString::number(s.ana);
        TracaSenhaScreen w;
        w.currentBox()->setText(QStringLiteral("Segredo1"));
        w.newBox()->setText(QStringLiteral("outra"));
        w.confirmationBox()->setText(QStringLiteral("outra"));
        w.confirm();
        QCOMPARE(msg.shown.size(), 1);
        QCOMPARE(msg.shown.last().kind, QStringLiteral("error"));
        QVERIFY(msg.last().contains(QStringLiteral("gravação recusada")));
        QVERIFY(!c.inTransaction());
        QCOMPARE(AppSeed::digestOf(c, s.ana), PasswordDigest::of(QStringLiteral("Segredo1")));
        // A password the digest cannot hold is refused before anything is read.
        w.newBox()->setText(QStringLiteral("\u0416"));
        w.confirmationBox()->setText(QStringLiteral("\u0416"));
        w.confirm();
        QCOMPARE(msg.last(), PasswordDigest::unacceptableMessage());
    }

    void firstRunCreatesTheAdministratorWhoThenLogsIn()
    {
        auto t = TestDatabase::create(QStringLiteral("sqlite"));
        APP_NEEDS_TABLES(t);
        Connection &c = t->main();
        QVERIFY(hasNoUsers(c));
        RecordingMessages msg;
        FirstRunDialog setup(c);
        setup.unitBox()->setText(QStringLiteral("Central"));
        setup.nameBox()->setText(QStringLiteral("Maria Admin"));
        setup.loginBox()->setText(QStringLiteral("maria"));
        setup.passwordBox()->setText(QStringLiteral("Abc123"));
        setup.confirmationBox()->setText(QStringLiteral("abc123"));
        setup.confirm();
        QCOMPARE(msg.last(), QStringLiteral("A confirmação da senha não confere com a nova senha."));
        QVERIFY(hasNoUsers(c));
        setup.confirmationBox()->setText(QStringLiteral("Abc123"));
        setup.confirm();
        QCOMPARE(setup.result(), int(QDialog::Accepted));
        QVERIFY(!hasNoUsers(c));

        const int unit = Sql::scalar(c, QStringLiteral("select Id_Unidade_Trabalho from unidade_trabalho where Nome = 'CENTRAL'")).toInt();
        const int admin = Sql::scalar(c, QStringLiteral("select Id_Usuario from usuario where Login = 'maria'")).toInt();
        Login_2Screen dlg(nullptr);
        QVERIFY(dlg.pickUnit(unit));
        QVERIFY(dlg.pickUser(admin));
        dlg.passwordBox()->setText(QStringLiteral("Abc123"));
        dlg.confirm();
        QCOMPARE(usuarioLogado().IdPerfil, QStringLiteral("1000"));
        QCOMPARE(usuarioLogado().NomeUsuario, QStringLiteral("MARIA ADMIN"));
    }

    void unreachableServerShowsOneErrorWithoutThePassword()
    {
        RecordingMessages msg;
        auto dm = openDataModule({QStringLiteral("zapo"), QStringLiteral("--database"),
                                  QStringLiteral("postgresql://zapo:Sup3rSegredo@127.0.0.1:1/zapo"),
                                  QStringLiteral("--config"), QStringLiteral("/nonexistent/zapo.ini")});
        QVERIFY(!dm);
        QCOMPARE(msg.shown.size(), 1);
        QCOMPARE(msg.shown.first().kind, QStringLiteral("error"));
        QVERIFY(!msg.last().isEmpty());
        QVERIFY(!msg.last().contains(QStringLiteral("Sup3rSegredo")));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
