/*
 * Dumps the database with pg_dump, packs the dump when a 7za is found and copies missing files to
 * a second folder. BackupAutomatico takes its decision from PlanejarBackupAutomatico and then goes
 * through ExecutaBackup, as a direct call does. ExecutaBackup checks folder and program, then
 * hands fazerBackup to the progress dialog as its task; the task fills a TResultado that gives
 * both the message and the return value. Outside programs run through ExecutarPrograma, whose
 * nested event loop keeps the dialog painted. The minute in the file names serves the reservation
 * between terminals, the due date and the pruning.
 */
#include "Backup.h"

#include "ConfigArquivo.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <sys/stat.h>

namespace {

const QString cAtencao = QStringLiteral("Atenção");
const QString cBackup = QStringLiteral("Backup");

QString arquivoConfig()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

QString caminhoPgDump()
{
    return LerConfigTexto(QStringLiteral("EDCAMINHOPGDUMP"), arquivoConfig()).trimmed();
}

// Only an executable regular file is started: a folder or a plain file named there is refused.
bool ehExecutavel(const QString& caminho)
{
    const QFileInfo fi(caminho);
    return !caminho.isEmpty() && fi.isFile() && fi.isExecutable();
}

QString pastaBackup()
{
    // File names are appended straight to this path, so it needs its final separator; a blank
    // setting stays empty because the callers test for that.
    const QString pasta = LerConfigTexto(QStringLiteral("EDREPOSITORIOBKP"), arquivoConfig()).trimmed();
    return pasta.isEmpty() ? QString() : IncluirBarraFinal(pasta);
}

constexpr QFileDevice::Permissions kPrivado = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A dump holds every row of the shop (password hashes among them): the folders the backup creates
// are open to their owner alone, level by level, and a folder the user chose keeps its own mode.
void ForcarPastaPrivada(const QString& pasta)
{
    QStringList faltam;
    QString caminho = QDir::cleanPath(QDir(pasta).absolutePath());
    // Climbs until a folder exists or the root, which is its own parent, is reached. With only
    // /srv present, /srv/loja/bkp leaves faltam as /srv/loja, /srv/loja/bkp, parents first, the
    // order mkdir needs.
    while (!QFileInfo::exists(caminho) && caminho != QFileInfo(caminho).path()) {
        faltam.prepend(caminho);
        caminho = QFileInfo(caminho).path();
    }
    for (const QString& nivel : std::as_const(faltam))
        QDir().mkdir(nivel, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The results of mkdir are not looked at; this test decides, so a level that another terminal
    // created in between is no error.
    if (!QFileInfo(pasta).isDir())
        throw plat::Erro(QStringLiteral("Diretório \"%1\" não encontrado.").arg(pasta));
}

// An empty texto means the task never ran: each result fazerBackup returns carries a text, and
// ExecutaBackup relies on that.
struct TResultado {
    bool sucesso = false;
    QString legenda;
    QString texto;
    plat::Icone icone = plat::Icone::Nenhum;
};

TResultado falha(const QString& legenda, const QString& texto)
{
    return {false, legenda, texto, plat::Icone::Erro};
}

// Copies into the second folder the files of the backup folder it lacks; none there is overwritten,
// and a half-copied file never takes a final name.
bool copiarFaltantes(const QString& origem, const QString& destino)
{
    // The second folder is not created here: when it is absent, as with a drive that is not
    // mounted, the copy fails.
    if (!QFileInfo(destino).isDir())
        return false;
    bool ok = true;
    const QDir d(origem);
    for (const QString& nome : d.entryList(QDir::Files, QDir::Name)) {
        const QString alvo = destino + nome;
        if (QFileInfo::exists(alvo))
            continue;
        const QString parcial = alvo + QStringLiteral(".copiando");
        // QFile::copy does not overwrite, so a partial file left by an interrupted run would block
        // this name on every later run.
        QFile::remove(parcial);
        // The mode is set before the rename, so the final name appears on a complete file that is
        // already private. QFile::rename refuses an existing target.
        if (!QFile::copy(d.filePath(nome), parcial) || !QFile::setPermissions(parcial, kPrivado)
            || !QFile::rename(parcial, alvo)) {
            QFile::remove(parcial);
            ok = ok && QFileInfo::exists(alvo);  // another terminal copied it meanwhile
        }
    }
    return ok;
}

TResultado fazerBackup(plat::Conexao& conexao, const QString& pgDump, const QString& pasta)
{
    const QDateTime agora = plat::Agora();
    const QString marca = agora.toString(QStringLiteral("_dd_MM_yyyy_hh_mm"));
    const QString dump = pasta + QStringLiteral("BKP") + marca + QStringLiteral(".backup");
    const QString arquivo = pasta + QStringLiteral("BKP") + marca + QStringLiteral(".zip");
    const QString log = pasta + QStringLiteral("Log") + marca + QStringLiteral(".txt");

    // Terminals sharing the folder: the one that creates the minute's dump first makes the backup.
    QFile reserva(dump);
    // NewOnly fails when the file exists, so creating it is the lock itself, with no gap between a
    // test and the creation.
    if (!reserva.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivado)) {
        return {false, cAtencao,
                QStringLiteral("O backup deste minuto já está sendo feito por outro terminal:\r\n%1").arg(dump),
                plat::Icone::Aviso};
    }
    reserva.close();
    // Tested after the reservation because a finished backup deletes its dump. If one terminal
    // packs and removes the 14:30 dump at 14:30:40, another can still create that name at
    // 14:30:50, and only the archive shows that the minute is taken.
    if (QFileInfo::exists(arquivo)) {
        QFile::remove(dump);
        return {false, cAtencao,
                QStringLiteral("O backup deste minuto já foi feito por outro terminal:\r\n%1").arg(arquivo),
                plat::Icone::Aviso};
    }

    // pg_dump writes its error output here: made first, so that it is private too.
    QFile(log).open(QIODevice::WriteOnly | QIODevice::Append, kPrivado);

    // The password reaches pg_dump through its own environment only.
    QProcessEnvironment extras;
    extras.insert(QStringLiteral("PGPASSWORD"), conexao.senha);
    // pg_dump fills the reserved file, which keeps its private mode. With --verbose its progress
    // goes to the error output, so the log has content after a success too.
    const int codigoDump = ExecutarPrograma(
        pgDump,
        {QStringLiteral("--host"), conexao.servidor, QStringLiteral("--port"), QString::number(conexao.porta),
         QStringLiteral("--username"), conexao.usuario, QStringLiteral("--format"), QStringLiteral("tar"),
         QStringLiteral("--blobs"), QStringLiteral("--verbose"), QStringLiteral("--file"), dump, conexao.banco},
        extras, plat::PastaPrograma(), log);
    if (codigoDump != 0) {
        // A dump that failed halfway is no backup; its reasons stay in the log.
        QFile::remove(dump);
        return falha(cBackup, QStringLiteral("Erro ao executar o backup!\r\nDetalhes no arquivo:\r\n%1").arg(log));
    }

    const QString compactador = CaminhoCompactador();
    // Without a 7za the .backup file itself stays as the result and the run goes on.
    if (!compactador.isEmpty()) {
        QStringList argumentos{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mx7"), arquivo, dump};
        // The settings folder holds the terminal's secrets: it travels with the dump only when asked.
        if (LerConfigLogico(QStringLiteral("CKBACKUPINCLUIRCONF"), arquivoConfig(), false))
            argumentos << plat::CaminhoPrograma(QStringLiteral("CONF/"));
        const int codigo = ExecutarPrograma(compactador, argumentos, {}, plat::PastaPrograma());
        // The dump is deleted only after the archive exists with its private mode; on a failure
        // here it stays in the folder.
        if (codigo != 0 || !QFileInfo::exists(arquivo) || !QFile::setPermissions(arquivo, kPrivado))
            return falha(cBackup, QStringLiteral("Erro ao compactar o arquivo!"));
        QFile::remove(dump);
    }

    const QString segunda = LerConfigTexto(QStringLiteral("EDREPOSITORIOBKP2"), arquivoConfig()).trimmed();
    // A failed copy makes the whole backup count as failed although the first folder has it, so
    // BackupAutomatico then deletes no older files.
    if (!segunda.isEmpty()) {
        const QString destino = IncluirBarraFinal(segunda);
        if (!copiarFaltantes(pasta, destino))
            return falha(cBackup, QStringLiteral("Erro ao copiar ao diretório %1!").arg(destino));
    }
    return {true, cAtencao, QStringLiteral("Backup criado com sucesso no caminho:\r\n%1").arg(pasta),
            plat::Icone::Informacao};
}

}  // namespace

int ExecutarPrograma(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& extras,
                     const QString& pastaTrabalho, const QString& arquivoErros)
{
    QProcess p;
    p.setProgram(programa);
    p.setArguments(argumentos);
    if (!extras.isEmpty()) {
        // setProcessEnvironment replaces the whole environment, so the extras are laid over the
        // system's; otherwise the program would lose PATH and the rest.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(extras);
        p.setProcessEnvironment(ambiente);
    }
    if (!pastaTrabalho.isEmpty())
        p.setWorkingDirectory(pastaTrabalho);
    if (!arquivoErros.isEmpty())
        p.setStandardErrorFile(arquivoErros);
    // Output is discarded instead of piling up in QProcess's buffer, and a program that reads its
    // standard input gets end of file instead of waiting.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    // What the backup's tools write (the dump, the archive) is its owner's alone from its first byte.
    p.setChildProcessModifier([] { ::umask(077); });

    QEventLoop espera;
    // Connected before the start so that the end of a very short program is not missed.
    QObject::connect(&p, &QProcess::finished, &espera, &QEventLoop::quit);
    p.start();
    // A program that never ran must not read as one that exited with 0.
    if (!p.waitForStarted(-1))
        return -1;
    // The program may already have ended during waitForStarted. A quit sent before exec has no
    // effect, so entering the loop then would wait forever.
    if (p.state() != QProcess::NotRunning)
        espera.exec();
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

QString CaminhoCompactador()
{
    const QString proprio = plat::CaminhoPrograma(QStringLiteral("7za/7za"));
    if (ehExecutavel(proprio))
        return proprio;
    return QStandardPaths::findExecutable(QStringLiteral("7za"));
}

TfrmProgressoBackup::TfrmProgressoBackup(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmProgressoBackup"));
    setWindowTitle(cBackup);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    lbMensagem = new QLabel(QStringLiteral("Executando backup.. Aguarde..."), this);
    layout->addWidget(lbMensagem);
    resize(360, 90);
}

void TfrmProgressoBackup::FormShow()
{
    // The zero timer lets FormShow return first; the task then starts from the event loop instead
    // of holding up the showing of the dialog.
    QTimer::singleShot(0, this, [this] { Executar(); });
}

int TfrmProgressoBackup::Executar()
{
    // Set before the task runs, because the task spins an event loop in which a second call could
    // arrive; that call would not start another backup.
    if (!m_executada) {
        m_executada = true;
        if (tarefa)
            tarefa();
    }
    done(QDialog::Accepted);
    return QDialog::Accepted;
}

bool ExecutaBackup(plat::Conexao& conexao, bool exibe_alertas)
{
    auto contar = [exibe_alertas](const TResultado& r) {
        if (exibe_alertas && !r.texto.isEmpty())
            plat::MostrarMensagem(r.legenda, r.texto, r.icone);
        return r.sucesso;
    };
    const QString pasta = pastaBackup();
    if (pasta.isEmpty())
        return contar(falha(cAtencao, QStringLiteral("Informe a pasta do backup nas configurações!")));
    try {
        ForcarPastaPrivada(pasta);
    } catch (const plat::Erro& e) {
        return contar(falha(cAtencao, QString::fromUtf8(e.what())));
    }
    const QString pgDump = caminhoPgDump();
    if (!ehExecutavel(pgDump)) {
        return contar({false, cAtencao,
                       QStringLiteral("Não foi possível acessar o aplicativo pg_dump no caminho:\r\n%1!").arg(pgDump),
                       plat::Icone::Aviso});
    }
    TResultado resultado;
    TfrmProgressoBackup progresso;
    // The task captures these locals by reference, which holds because ExecModal returns before
    // they go out of scope.
    progresso.tarefa = [&] { resultado = fazerBackup(conexao, pgDump, pasta); };
    plat::ExecModal(&progresso);
    // A dialog closed before its task ran made no backup.
    if (resultado.texto.isEmpty())
        resultado = falha(cBackup, QStringLiteral("Erro ao executar o backup!"));
    return contar(resultado);
}

std::optional<QDateTime> DataHoraArquivoBackup(const QString& nome)
{
    // In "BKP_05_03_2024_14_30.zip" and "Log_05_03_2024_14_30.txt" alike, the 16 characters from
    // index 4 are "05_03_2024_14_30". The prefix itself is not checked.
    const QDateTime dh = QDateTime::fromString(nome.mid(4, 16), QStringLiteral("dd_MM_yyyy_hh_mm"));
    if (!dh.isValid())
        return std::nullopt;
    return dh;
}

TPlanoBackupAutomatico PlanejarBackupAutomatico(const std::optional<QStringList>& arquivos, const QDate& hoje,
                                               bool excluirAntigos)
{
    TPlanoBackupAutomatico plano;
    if (!arquivos) {
        plano.devido = true;
        return plano;
    }
    using Entrada = std::pair<QDateTime, QString>;
    QList<Entrada> zips, logs;
    for (const QString& nome : *arquivos) {
        const auto dh = DataHoraArquivoBackup(nome);
        if (!dh)
            continue;
        if (nome.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
            zips.append({*dh, nome});
        else if (nome.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
            logs.append({*dh, nome});
    }
    // Sorted by the parsed date, since names begin with the day: as text, "BKP_01_03_2024" would
    // come before "BKP_28_02_2024".
    std::sort(zips.begin(), zips.end());
    std::sort(logs.begin(), logs.end());
    if (zips.isEmpty()) {
        plano.devido = true;
    } else {
        // Whole 24-hour periods from the newest archive to today's midnight.
        const qint64 segundos = zips.last().first.secsTo(hoje.startOfDay());
        // The hour of the archive counts. One made on 1 March at 10:00 is 6 days and 14 hours old
        // at midnight of the 8th, not due, and 7 days and 14 hours at midnight of the 9th, due.
        plano.devido = segundos >= qint64(7) * 24 * 3600;
    }
    // The archives alone decide whether to prune; then each list keeps its newest three. Five
    // archives lose the two oldest and, with the new one, four remain. A list of three logs or
    // fewer loses nothing.
    if (plano.devido && excluirAntigos && zips.size() >= 4) {
        for (const auto* lista : {&zips, &logs})
            for (qsizetype i = 0; i + 3 < lista->size(); ++i)
                plano.excluir << lista->at(i).second;
    }
    return plano;
}

void BackupAutomatico(plat::Conexao& conexao)
{
    const QString config = arquivoConfig();
    if (!LerConfigLogico(QStringLiteral("CKBACKUPAUTOMATICO"), config) || !ehExecutavel(caminhoPgDump()))
        return;
    // Override cursors belong to QApplication, so they are skipped under a plain QCoreApplication.
    // Each one set needs its restore below.
    const bool comTela = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (comTela)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString pasta = pastaBackup();
    // Left unset when the folder is blank or missing, which makes a backup due. ExecutaBackup then
    // creates the missing folder, or asks for the setting when it is blank.
    std::optional<QStringList> arquivos;
    if (!pasta.isEmpty() && QFileInfo(pasta).isDir())
        arquivos = QDir(pasta).entryList({QStringLiteral("*.zip"), QStringLiteral("*.txt")}, QDir::Files);
    const TPlanoBackupAutomatico plano = PlanejarBackupAutomatico(
        arquivos, plat::Hoje(), LerConfigLogico(QStringLiteral("CKBACKUPAUTOMATICOEXCLUIRANTIGOS"), config));
    // The older backups go only once the new one is whole.
    if (plano.devido && ExecutaBackup(conexao, true)) {
        for (const QString& nome : plano.excluir)
            QFile::remove(pasta + nome);
    }
    if (comTela)
        QApplication::restoreOverrideCursor();
}
