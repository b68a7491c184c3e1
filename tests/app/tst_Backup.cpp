// The backup: pg_dump and the packer started with argument vectors (the test cluster's pg_dump, the
// real 7za when the machine has it, small scripts that stand in for either), the outcome that their
// exit codes decide, the password kept in pg_dump's environment, the copy that overwrites nothing,
// one backup per minute for terminals sharing the folder, and the start's due check with its pruning.
#include "Backup.h"
#include "ConfigArquivo.h"
#include "FixtureApp.h"

#include <Modal.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using testsupport::RespondedorTeste;

// File names carry day, month, year, hour and minute, so this moment gives BKP_14_12_2026_16_30.
// The 12 seconds do not show in a name, and moving the clock on by 60 seconds gives 16_31.
const QDateTime kMomento(QDate(2026, 12, 14), QTime(16, 30, 12));

// Looks in the bin folder of PostgreSQL 15 first and then on the PATH, because pg_dump refuses a
// server of a newer major version than its own. The result is empty when neither place has it, and
// the tests that need the real program then skip.
QString pgDumpDoCluster()
{
    const QString proprio = QStandardPaths::findExecutable(QStringLiteral("pg_dump"), {QStringLiteral("/usr/lib/postgresql/15/bin")});
    return proprio.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("pg_dump")) : proprio;
}

// GoogleTest builds a new object of this fixture for each test, so clock, outside folder and
// connection start afresh. Scripts and backups lie in externa, apart from the program folder that
// pasta() names.
class Backup : public TesteApp {
protected:
    // The base runs first, since the rest draws on its banco and on pasta(). A test that wants
    // another setting writes it after this and before it calls the backup.
    void SetUp() override
    {
        TesteApp::SetUp();
        plat::DefinirRelogio(&relogio);
        ASSERT_TRUE(externa.isValid());
        // The slash at the end matters: the tests append file names straight to pastaBkp, and the
        // expected messages show the folder with it. Nothing creates the folder here, so a test
        // that needs files in it beforehand makes it itself.
        pastaBkp = externa.filePath(QStringLiteral("bkp")) + QLatin1Char('/');
        config(QStringLiteral("EDREPOSITORIOBKP"), pastaBkp);
        // The settings file itself lies in CONF/, which the archive must carry.
        QDir().mkpath(pasta() + QStringLiteral("/CONF"));
        QFile f(pasta() + QStringLiteral("/CONF/SERVER.XML"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<servidor/>");
        f.close();
        conexao.servidor = banco->servidor().host;
        conexao.porta = banco->servidor().porta;
        conexao.usuario = banco->servidor().usuario;
        conexao.banco = banco->nome();
        // The progress dialog runs its task where a screen would show it.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmProgressoBackup"),
                                        [](QDialog* d) { return static_cast<TfrmProgressoBackup*>(d)->Executar(); });
    }

    // The clock registered in SetUp is a member of this object, so the pointer is taken back
    // before the object goes away; otherwise later code would read a destroyed clock.
    void TearDown() override
    {
        plat::DefinirRelogio(nullptr);
        TesteApp::TearDown();
    }

    void config(const QString& chave, const QString& valor)
    {
        GravarConfigTexto(chave, valor, plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
    }

    // An executable script in the outside folder.
    QString script(const QString& nome, const QString& corpo)
    {
        // The same name may be written again with another body, as the packer is for each case of
        // a table; Truncate then drops the old text. The owner's execute bit is set after closing,
        // and without it the file could not be started as a program.
        const QString caminho = externa.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("#!/bin/sh\n" + corpo + "\n").toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return caminho;
    }

    // The packer of the program folder, in place of any on the PATH.
    void compactador(const QString& corpo)
    {
        QDir().mkpath(pasta() + QStringLiteral("/7za"));
        const QString s = script(QStringLiteral("7za-fake"), corpo);
        // QFile::copy does not overwrite, so an earlier packer has to go first or the ASSERT below
        // fails. The copy takes over the permissions of the script, the execute bit among them.
        QFile::remove(pasta() + QStringLiteral("/7za/7za"));
        ASSERT_TRUE(QFile::copy(s, pasta() + QStringLiteral("/7za/7za")));
    }

    // A packer that packs with Python's zip module, so the archive can be read back here too.
    void compactadorPython()
    {
        compactador(QStringLiteral(
            "exec python3 -c 'import sys, zipfile, os\n"
            "a = sys.argv[4]\n"
            "z = zipfile.ZipFile(a, \"w\")\n"
            "for p in sys.argv[5:]:\n"
            "    p = p.rstrip(\"/\")\n"
            "    if os.path.isdir(p):\n"
            "        for f in os.listdir(p): z.write(os.path.join(p, f), os.path.basename(p) + \"/\" + f)\n"
            "    else: z.write(p, os.path.basename(p))\n"
            "z.close()' \"$@\""));
    }

    // Gives the entry names one per line, for the callers to search as text. An archive that
    // cannot be read leaves the output empty, so a check that a name is absent proves something
    // only beside one that finds another name.
    static QString nomesNoArquivo(const QString& zip)
    {
        QProcess lista;
        lista.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"), QStringLiteral("import zipfile, sys; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))"), zip});
        EXPECT_TRUE(lista.waitForFinished(30000));
        return QString::fromUtf8(lista.readAllStandardOutput());
    }

    void incluirConf(bool incluir)
    {
        GravarConfigLogico(QStringLiteral("CKBACKUPINCLUIRCONF"), incluir, plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
    }

    // A folder that does not exist gives an empty list, just like an empty one. In name order BKP_
    // comes before Log_, which is the order the expected lists use.
    QStringList arquivosBkp() const { return QDir(pastaBkp).entryList(QDir::Files, QDir::Name); }

    // Stands still until a test calls avancar or definir, so two backups in a row fall in the same
    // minute unless the test moves it.
    plat::RelogioManual relogio{kMomento};
    QTemporaryDir externa;
    QString pastaBkp;
    plat::Conexao conexao{QStringLiteral("conexao_backup")};
};

TEST_F(Backup, DumpRealCompactadoComAPastaConf)
{
    const QString pgDump = pgDumpDoCluster();
    // No packer is put into the program folder here, so the backup has to find the real one on the
    // PATH.
    const QString sete = QStandardPaths::findExecutable(QStringLiteral("7za"));
    if (pgDump.isEmpty() || sete.isEmpty())
        GTEST_SKIP() << "pg_dump or 7za (package p7zip-full) not installed";
    config(QStringLiteral("EDCAMINHOPGDUMP"), pgDump);
    incluirConf(true);
    banco->executar(QStringLiteral("insert into empresas (emp_001, emp_002) values (1, 'BAR DO TESTE')"));
    // The answer is prepared before the call because the message appears inside ExecutaBackup,
    // which returns only once it has been dealt with.
    RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(ExecutaBackup(conexao, true));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Backup criado com sucesso no caminho:\r\n") + pastaBkp);
    // The list is exact: after a success the archive and the log remain, and the uncompressed
    // .backup has been removed.
    EXPECT_EQ(arquivosBkp(), QStringList({QStringLiteral("BKP_14_12_2026_16_30.zip"), QStringLiteral("Log_14_12_2026_16_30.txt")}));

    const QString saida = externa.filePath(QStringLiteral("extraido"));
    // The x command keeps the folders stored in the archive, which the CONF/ checks below rely on.
    // The output folder is joined to -o without a space, as 7za requires.
    ASSERT_EQ(QProcess::execute(sete, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-o") + saida,
                                       pastaBkp + QStringLiteral("BKP_14_12_2026_16_30.zip")}),
              0);
    EXPECT_TRUE(QFileInfo::exists(saida + QStringLiteral("/CONF/SERVER.XML")));
    EXPECT_TRUE(QFileInfo::exists(saida + QStringLiteral("/CONF/CONFIGURACAO.XML")));
    QProcess lista;
    // pg_restore comes from the same folder as pg_dump, so both are of one version. With --list it
    // prints the table of contents of the dump without needing a server, which shows that the file
    // is a whole, readable tar dump.
    lista.start(QFileInfo(pgDump).dir().filePath(QStringLiteral("pg_restore")),
                {QStringLiteral("--list"), saida + QStringLiteral("/BKP_14_12_2026_16_30.backup")});
    ASSERT_TRUE(lista.waitForFinished(60000));
    EXPECT_EQ(lista.exitCode(), 0);
    EXPECT_TRUE(lista.readAllStandardOutput().contains("TABLE public empresas"));
}

TEST_F(Backup, DumpRealCompactadoPorUmCompactadorDeTeste)
{
    const QString pgDump = pgDumpDoCluster();
    if (pgDump.isEmpty())
        GTEST_SKIP() << "pg_dump not installed";
    config(QStringLiteral("EDCAMINHOPGDUMP"), pgDump);
    // With this packer the path through the real pg_dump is covered on machines that lack 7za too.
    compactadorPython();
    incluirConf(true);
    RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(ExecutaBackup(conexao, true));
    EXPECT_EQ(arquivosBkp(), QStringList({QStringLiteral("BKP_14_12_2026_16_30.zip"), QStringLiteral("Log_14_12_2026_16_30.txt")}));
    const QString nomes = nomesNoArquivo(pastaBkp + QStringLiteral("BKP_14_12_2026_16_30.zip"));
    EXPECT_TRUE(nomes.contains(QStringLiteral("BKP_14_12_2026_16_30.backup"))) << nomes.toStdString();
    EXPECT_TRUE(nomes.contains(QStringLiteral("CONF/SERVER.XML"))) << nomes.toStdString();
}

// The dump holds every row of the shop: its files are the owner's alone, in folders the backup makes
// for the owner alone, in the second folder too; the settings folder stays out unless asked for.
TEST_F(Backup, ArquivosPrivadosESemConfSemPedir)
{
    const QString pgDump = pgDumpDoCluster();
    if (pgDump.isEmpty())
        GTEST_SKIP() << "pg_dump not installed";
    config(QStringLiteral("EDCAMINHOPGDUMP"), pgDump);
    // Two levels the backup has to make.
    pastaBkp = externa.filePath(QStringLiteral("bkp/loja")) + QLatin1Char('/');
    config(QStringLiteral("EDREPOSITORIOBKP"), pastaBkp);
    // This folder is made by the test, with the mode the process gives it, so only the files
    // copied into it are checked for their modes, not the folder.
    const QString segunda = externa.filePath(QStringLiteral("segunda")) + QLatin1Char('/');
    QDir().mkpath(segunda);
    config(QStringLiteral("EDREPOSITORIOBKP2"), segunda);
    compactadorPython();
    // Keeps just the nine permission bits, leaving out the file type. If stat fails the
    // expectation reports the path and the result is 0, which matches none of the expected modes.
    const auto modo = [](const QString& caminho) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(caminho).constData(), &st), 0) << caminho.toStdString();
        return st.st_mode & 0777;
    };
    // Under umask 022 a plain new file would be 0644 and a plain new folder 0755. Fixing it here
    // means that the 0600 and 0700 below must come from the backup, not from a strict umask on the
    // machine that runs the test.
    const mode_t antes = ::umask(022);
    RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(ExecutaBackup(conexao, true));
    EXPECT_EQ(modo(externa.filePath(QStringLiteral("bkp"))), 0700u);
    EXPECT_EQ(modo(pastaBkp), 0700u);
    const QString zip = QStringLiteral("BKP_14_12_2026_16_30.zip");
    ASSERT_EQ(arquivosBkp(), QStringList({zip, QStringLiteral("Log_14_12_2026_16_30.txt")}));
    // Both folders are checked under the same names, since a copy made with default modes would
    // open to others what the first folder keeps private.
    for (const QString& nome : arquivosBkp()) {
        EXPECT_EQ(modo(pastaBkp + nome), 0600u) << nome.toStdString();
        EXPECT_EQ(modo(segunda + nome), 0600u) << nome.toStdString();
    }
    // Finding the dump first shows that the listing worked, so the missing CONF/ in the next check
    // is a real absence. The setting was never written at this point, so this also fixes its
    // default as off.
    QString nomes = nomesNoArquivo(pastaBkp + zip);
    EXPECT_TRUE(nomes.contains(QStringLiteral("BKP_14_12_2026_16_30.backup"))) << nomes.toStdString();
    EXPECT_FALSE(nomes.contains(QStringLiteral("CONF/"))) << nomes.toStdString();

    // Asked for in the backup settings, the settings folder goes in.
    incluirConf(true);
    // One minute on, to 16:31. In the same minute the second call would be turned away because the
    // archive already exists.
    relogio.avancar(60 * 1000);
    r.limpar();
    r.esperar();
    EXPECT_TRUE(ExecutaBackup(conexao, true));
    nomes = nomesNoArquivo(pastaBkp + QStringLiteral("BKP_14_12_2026_16_31.zip"));
    EXPECT_TRUE(nomes.contains(QStringLiteral("CONF/SERVER.XML"))) << nomes.toStdString();
    ::umask(antes);
}

TEST_F(Backup, SaidasDasFerramentasDecidemOResultado)
{
    // Stands in for pg_dump: it walks through its arguments and writes to the one after --file.
    // The loop stops with one argument left, the database name, and its last command is a shift
    // that works, so the script exits with 0.
    const QString okDump = script(QStringLiteral("pg_dump_ok"),
                                  QStringLiteral("while [ $# -gt 1 ]; do [ \"$1\" = --file ] && echo dump > \"$2\"; shift; done"));
    // In the first case the packer would succeed, so a missing .zip shows that a failed dump ends
    // the backup. When packing fails the dump is kept beside the log, so the data is not lost. An
    // exit code of 0 without an archive counts as a failure too. A %1 in mensagem stands for the
    // backup folder.
    const struct {
        const char* caso;
        QString pgDump;
        QString compactador;  // empty: none in the program folder
        bool sucesso;
        QString mensagem;
        QStringList arquivos;
    } casos[] = {
        {"pg_dump fails", script(QStringLiteral("pg_dump_1"), QStringLiteral("echo 'sem acesso' >&2; exit 1")),
         QStringLiteral("touch \"$4\"; exit 0"), false,
         QStringLiteral("Erro ao executar o backup!\r\nDetalhes no arquivo:\r\n%1Log_14_12_2026_16_30.txt"),
         {QStringLiteral("Log_14_12_2026_16_30.txt")}},
        {"packer fails", okDump, QStringLiteral("exit 1"), false, QStringLiteral("Erro ao compactar o arquivo!"),
         {QStringLiteral("BKP_14_12_2026_16_30.backup"), QStringLiteral("Log_14_12_2026_16_30.txt")}},
        {"packer says 0 but writes nothing", okDump, QStringLiteral("exit 0"), false,
         QStringLiteral("Erro ao compactar o arquivo!"),
         {QStringLiteral("BKP_14_12_2026_16_30.backup"), QStringLiteral("Log_14_12_2026_16_30.txt")}},
        {"both succeed", okDump, QStringLiteral("touch \"$4\"; exit 0"), true,
         QStringLiteral("Backup criado com sucesso no caminho:\r\n%1"),
         {QStringLiteral("BKP_14_12_2026_16_30.zip"), QStringLiteral("Log_14_12_2026_16_30.txt")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The clock does not move between the cases, so files left from the one before, all named
        // 16_30, would make the next call stop as already done.
        QDir(pastaBkp).removeRecursively();
        config(QStringLiteral("EDCAMINHOPGDUMP"), c.pgDump);
        compactador(c.compactador);
        RespondedorTeste r;
        r.esperar();
        EXPECT_EQ(ExecutaBackup(conexao, true), c.sucesso);
        ASSERT_EQ(r.mensagens().size(), 1);
        // The folder is filled in only where the text has a %1, because QString::arg warns when
        // there is no place marker to replace.
        EXPECT_EQ(r.mensagens().at(0).texto, c.mensagem.contains(QStringLiteral("%1")) ? c.mensagem.arg(pastaBkp) : c.mensagem);
        EXPECT_EQ(r.mensagens().at(0).icone, c.sucesso ? plat::Icone::Informacao : plat::Icone::Erro);
        EXPECT_EQ(arquivosBkp(), c.arquivos);
    }
    // Without alerts nothing is shown, whatever the outcome.
    RespondedorTeste r;
    // The scripts of the last case, where both tools succeed, are still in place. The folder is
    // emptied again because the minute is still 16:30.
    QDir(pastaBkp).removeRecursively();
    EXPECT_TRUE(ExecutaBackup(conexao, false));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

TEST_F(Backup, PgDumpAusenteOuQueNaoEhProgramaNaoRoda)
{
    QFile texto(externa.filePath(QStringLiteral("nao_executavel")));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.close();
    // Four ways to be no program: no path set, a path to nothing, a folder and a plain file. The
    // folder is worth its own case because folders normally carry the execute bit, so a test of
    // that bit alone would accept it.
    for (const QString& caminho : {QString(), externa.filePath(QStringLiteral("nada")), externa.path(), texto.fileName()}) {
        SCOPED_TRACE(caminho.toStdString());
        config(QStringLiteral("EDCAMINHOPGDUMP"), caminho);
        RespondedorTeste r;
        r.esperar();
        EXPECT_FALSE(ExecutaBackup(conexao, true));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto,
                  QStringLiteral("Não foi possível acessar o aplicativo pg_dump no caminho:\r\n%1!").arg(caminho));
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        // The refusal comes before anything is written, not even a log. That also lets the next
        // path run in the same minute.
        EXPECT_TRUE(arquivosBkp().isEmpty());
    }
}

TEST_F(Backup, PgDumpQueNaoIniciaNaoPassaPorSucesso)
{
    // Executable, but its interpreter is not there: the program never runs.
    QFile f(externa.filePath(QStringLiteral("pg_dump_sem_interpretador")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The path check accepts this file, as it exists and may be executed, but the system cannot
    // start it without the interpreter of its first line. There is then no exit code to judge by,
    // and the failed start itself has to count as an error.
    f.write("#!/nao/existe/sh\nexit 0\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    config(QStringLiteral("EDCAMINHOPGDUMP"), f.fileName());
    // This packer would succeed, so a backup that went on after the failed start would leave a
    // .zip and be caught below.
    compactador(QStringLiteral("touch \"$4\""));
    RespondedorTeste r;
    r.esperar();
    EXPECT_FALSE(ExecutaBackup(conexao, true));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(QStringLiteral("Erro ao executar o backup!")));
    // A log may remain, but neither an archive nor a .backup. A leftover .backup would make a new
    // try in the same minute look like another terminal's running dump.
    for (const QString& nome : arquivosBkp())
        EXPECT_FALSE(nome.endsWith(QStringLiteral(".zip")) || nome.endsWith(QStringLiteral(".backup"))) << nome.toStdString();
}

TEST_F(Backup, SenhaSoNoAmbienteDoPgDump)
{
    const QString registro = externa.filePath(QStringLiteral("registro"));
    config(QStringLiteral("EDCAMINHOPGDUMP"),
           script(QStringLiteral("pg_dump_registra"),
                  QStringLiteral("printf '%s\\n' \"$@\" > '%1.args'; printf '%s' \"$PGPASSWORD\" > '%1.env'; "
                                 "while [ $# -gt 1 ]; do [ \"$1\" = --file ] && echo dump > \"$2\"; shift; done")
                      .arg(registro)));
    compactador(QStringLiteral("printf '%s' \"$PGPASSWORD\" > '%1.env7'; touch \"$4\"").arg(registro));
    conexao.senha = QStringLiteral("s3nh@ do banco");
    RespondedorTeste r;
    r.esperar();
    ASSERT_TRUE(ExecutaBackup(conexao, true));
    auto ler = [](const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    };
    EXPECT_EQ(ler(registro + QStringLiteral(".env")), QStringLiteral("s3nh@ do banco"));
    // The packer has no use for the password, so its environment must not hold it.
    EXPECT_EQ(ler(registro + QStringLiteral(".env7")), QString());
    const QString args = ler(registro + QStringLiteral(".args"));
    EXPECT_FALSE(args.contains(QStringLiteral("s3nh@")));
    // The whole vector is compared, in order, because command lines can be seen by other users of
    // the machine and nothing may slip in. SkipEmptyParts drops the empty piece after the last
    // line break.
    EXPECT_EQ(args.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("--host"), conexao.servidor, QStringLiteral("--port"), QString::number(conexao.porta),
                           QStringLiteral("--username"), conexao.usuario, QStringLiteral("--format"), QStringLiteral("tar"),
                           QStringLiteral("--blobs"), QStringLiteral("--verbose"), QStringLiteral("--file"),
                           pastaBkp + QStringLiteral("BKP_14_12_2026_16_30.backup"), conexao.banco}));
    // The variable belongs to the child process alone; set in the program itself, it would pass to
    // whatever is started later.
    EXPECT_FALSE(qEnvironmentVariableIsSet("PGPASSWORD"));
    // No file of the backup holds the password.
    for (const QString& nome : arquivosBkp())
        EXPECT_FALSE(ler(pastaBkp + nome).contains(QStringLiteral("s3nh@"))) << nome.toStdString();
}

TEST_F(Backup, CopiaParaASegundaPastaNaoSobrescreve)
{
    config(QStringLiteral("EDCAMINHOPGDUMP"),
           script(QStringLiteral("pg_dump_ok"), QStringLiteral("while [ $# -gt 1 ]; do [ \"$1\" = --file ] && echo dump > \"$2\"; shift; done")));
    compactador(QStringLiteral("echo novo > \"$4\""));
    const QString segunda = externa.filePath(QStringLiteral("segunda")) + QLatin1Char('/');
    QDir().mkpath(segunda);
    QDir().mkpath(pastaBkp);
    auto escrever = [](const QString& caminho, const QByteArray& conteudo) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    };
    // The same name lies in both folders with different contents. Were the copy to overwrite, the
    // file in the second folder would read "antigo da primeira" afterwards.
    escrever(pastaBkp + QStringLiteral("BKP_01_12_2026_10_00.zip"), "antigo da primeira");
    escrever(segunda + QStringLiteral("BKP_01_12_2026_10_00.zip"), "o da segunda");
    // Written without the final slash on purpose: the backup has to add it, as the error message
    // further down shows with "%1/".
    config(QStringLiteral("EDREPOSITORIOBKP2"), externa.filePath(QStringLiteral("segunda")));
    RespondedorTeste r;
    r.esperar();
    ASSERT_TRUE(ExecutaBackup(conexao, true));
    EXPECT_EQ(QDir(segunda).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("BKP_01_12_2026_10_00.zip"), QStringLiteral("BKP_14_12_2026_16_30.zip"),
                           QStringLiteral("Log_14_12_2026_16_30.txt")}));
    QFile f(segunda + QStringLiteral("BKP_01_12_2026_10_00.zip"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("o da segunda"));

    // A second folder that is not there: the copy is reported, not the success.
    relogio.avancar(60 * 1000);
    config(QStringLiteral("EDREPOSITORIOBKP2"), externa.filePath(QStringLiteral("desmontada")));
    r.limpar();
    r.esperar();
    // A failed copy makes the whole call return false, and its message takes the place of the
    // success message instead of following it.
    EXPECT_FALSE(ExecutaBackup(conexao, true));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto,
              QStringLiteral("Erro ao copiar ao diretório %1/!").arg(externa.filePath(QStringLiteral("desmontada"))));
}

TEST_F(Backup, DoisTerminaisNoMesmoMinutoFazemUmBackup)
{
    const QString contagem = externa.filePath(QStringLiteral("dumps"));
    config(QStringLiteral("EDCAMINHOPGDUMP"),
           script(QStringLiteral("pg_dump_conta"),
                  QStringLiteral("echo x >> '%1'; while [ $# -gt 1 ]; do [ \"$1\" = --file ] && echo dump > \"$2\"; shift; done")
                      .arg(contagem)));
    compactador(QStringLiteral("touch \"$4\""));
    RespondedorTeste r;
    // Two messages are expected, one from each of the two calls that follow.
    r.esperar(2);
    EXPECT_TRUE(ExecutaBackup(conexao, true));
    // The second terminal of the same minute, after the first one's archive is whole.
    EXPECT_FALSE(ExecutaBackup(conexao, true));
    ASSERT_EQ(r.mensagens().size(), 2);
    EXPECT_EQ(r.mensagens().at(1).texto, QStringLiteral("O backup deste minuto já foi feito por outro terminal:\r\n%1")
                                             .arg(pastaBkp + QStringLiteral("BKP_14_12_2026_16_30.zip")));
    // And one that comes while the first one's dump is being written.
    QFile reserva(pastaBkp + QStringLiteral("BKP_14_12_2026_16_31.backup"));
    // An empty file is enough: the name of the .backup for 16:31 is what marks that minute as
    // taken. It is made before the clock gets there, so the next call finds it.
    ASSERT_TRUE(reserva.open(QIODevice::WriteOnly));
    reserva.close();
    relogio.avancar(60 * 1000);
    r.limpar();
    r.esperar();
    EXPECT_FALSE(ExecutaBackup(conexao, true));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("O backup deste minuto já está sendo feito por outro terminal:\r\n%1")
                                             .arg(reserva.fileName()));
    QFile f(contagem);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three calls but one line: neither of the two refused calls started pg_dump.
    EXPECT_EQ(f.readAll(), QByteArray("x\n"));
}

// Tests the decision by itself: PlanejarBackupAutomatico gets names, a date and the pruning
// switch, and answers from these without any files being made here.
TEST_F(Backup, BackupDevidoEPodaPelosNomes)
{
    const auto d = [](int dia) { return QDate(2026, 12, dia); };
    const auto zip = [](const char* quando) { return QStringLiteral("BKP_%1.zip").arg(QString::fromUtf8(quando)); };
    const auto log = [](const char* quando) { return QStringLiteral("Log_%1.txt").arg(QString::fromUtf8(quando)); };
    // The five archives have a log each, and two files follow that carry no date; pruning must
    // leave those two alone.
    const QStringList cinco = {zip("01_12_2026_00_00"), zip("02_12_2026_00_00"), zip("03_12_2026_00_00"),
                               zip("04_12_2026_00_00"), zip("05_12_2026_00_00"), log("01_12_2026_00_00"),
                               log("02_12_2026_00_00"), log("03_12_2026_00_00"), log("04_12_2026_00_00"),
                               log("05_12_2026_00_00"), QStringLiteral("notes.zip"), QStringLiteral("leia-me.txt")};
    // A backup is due once seven full days lie between the newest archive and midnight of the
    // start day. From day 1 00:30 to day 8 it is half an hour short, while day 5 00:00 to day 12
    // is exactly seven. Logs do not count as backups. Pruning keeps the three newest archives,
    // removes older ones with their logs, and happens only when a backup is due. By name 01_12
    // would sort before 31_10, yet 31_10 is the older and goes. nullopt means that there is no
    // folder.
    const struct {
        const char* caso;
        std::optional<QStringList> arquivos;
        QDate hoje;
        bool excluir;
        bool devido;
        QStringList excluidos;
    } casos[] = {
        {"no folder", std::nullopt, d(8), true, true, {}},
        {"empty folder", QStringList(), d(8), true, true, {}},
        {"day 1 00:30, start on day 8", QStringList({zip("01_12_2026_00_30")}), d(8), false, false, {}},
        {"day 1 00:30, start on day 9", QStringList({zip("01_12_2026_00_30")}), d(9), false, true, {}},
        {"only logs", QStringList({log("10_12_2026_10_00")}), d(11), false, true, {}},
        {"names without a date do not count", QStringList({QStringLiteral("notes.zip"), QStringLiteral("BKP_x.zip")}), d(2),
         true, true, {}},
        {"five archives, pruning on", cinco, d(12), true, true,
         {zip("01_12_2026_00_00"), zip("02_12_2026_00_00"), log("01_12_2026_00_00"), log("02_12_2026_00_00")}},
        {"five archives, pruning off", cinco, d(12), false, true, {}},
        {"five archives, a day short", cinco, d(11), true, false, {}},
        {"three archives, pruning on", QStringList({zip("01_12_2026_10_00"), zip("02_12_2026_10_00"), zip("03_12_2026_10_00")}),
         d(12), true, true, {}},
        {"order by the date, not the name",
         QStringList({zip("09_11_2026_10_00"), zip("01_12_2026_10_00"), zip("30_11_2026_10_00"), zip("31_10_2026_10_00")}),
         d(9), true, true, {zip("31_10_2026_10_00")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TPlanoBackupAutomatico p = PlanejarBackupAutomatico(c.arquivos, c.hoje, c.excluir);
        EXPECT_EQ(p.devido, c.devido);
        // The order counts too: archives first, then logs, each from the oldest on.
        EXPECT_EQ(p.excluir, c.excluidos);
    }
}

TEST_F(Backup, AutomaticoNaPartidaFazOBackupEPoda)
{
    config(QStringLiteral("EDCAMINHOPGDUMP"),
           script(QStringLiteral("pg_dump_ok"), QStringLiteral("while [ $# -gt 1 ]; do [ \"$1\" = --file ] && echo dump > \"$2\"; shift; done")));
    compactador(QStringLiteral("touch \"$4\""));
    QDir().mkpath(pastaBkp);
    for (int dia = 1; dia <= 5; ++dia)
        for (const char* modelo : {"BKP_%1_12_2026_00_00.zip", "Log_%1_12_2026_00_00.txt"}) {
            // The day is padded to two digits, 1 becoming 01, since the names must have the form
            // that the backup reads dates from.
            QFile f(pastaBkp + QString::fromUtf8(modelo).arg(dia, 2, 10, QLatin1Char('0')));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    const QString prog = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    // Midnight of day 12 is exactly seven days after the newest archive, of day 5 at 00:00, so a
    // backup is due. The first call therefore does nothing because of the switch, not because of
    // the date.
    relogio.definir(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
    {
        // Switched off: nothing.
        RespondedorTeste r;
        BackupAutomatico(conexao);
        EXPECT_EQ(arquivosBkp().size(), 10);
    }
    GravarConfigLogico(QStringLiteral("CKBACKUPAUTOMATICO"), true, prog);
    GravarConfigLogico(QStringLiteral("CKBACKUPAUTOMATICOEXCLUIRANTIGOS"), true, prog);
    RespondedorTeste r;
    r.esperar();
    BackupAutomatico(conexao);
    // The three archives kept are counted before the new one is made: days 3, 4 and 5 stay and day
    // 12 joins them, which leaves four. Counted afterwards, day 3 would have gone as well.
    EXPECT_EQ(arquivosBkp(),
              QStringList({QStringLiteral("BKP_03_12_2026_00_00.zip"), QStringLiteral("BKP_04_12_2026_00_00.zip"),
                           QStringLiteral("BKP_05_12_2026_00_00.zip"), QStringLiteral("BKP_12_12_2026_08_00.zip"),
                           QStringLiteral("Log_03_12_2026_00_00.txt"), QStringLiteral("Log_04_12_2026_00_00.txt"),
                           QStringLiteral("Log_05_12_2026_00_00.txt"), QStringLiteral("Log_12_12_2026_08_00.txt")}));

    // A failed backup prunes nothing.
    relogio.definir(QDateTime(QDate(2026, 12, 20), QTime(8, 0)));
    compactador(QStringLiteral("exit 2"));
    r.limpar();
    r.esperar();
    BackupAutomatico(conexao);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Erro ao compactar o arquivo!"));
    // Day 3 is still there, so old archives go only after a new one has been made; otherwise
    // repeated failures could use up the good backups.
    EXPECT_TRUE(arquivosBkp().contains(QStringLiteral("BKP_03_12_2026_00_00.zip")));
}

}  // namespace
