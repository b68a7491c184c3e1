#pragma once
// The database backup: pg_dump writes the dump in its tar format, 7za packs it (with the terminal's
// CONF folder when asked for) into a ZIP archive named for the minute, and the files the second
// folder lacks are copied there. The automatic check of the start makes one when the newest archive
// is a week old. The dump, the archive and the log are their owner's alone (0600), and so are the
// folders the backup creates (0700).
//
// Settings (CONF/CONFIGURACAO.XML): CKBACKUPAUTOMATICO, CKBACKUPAUTOMATICOEXCLUIRANTIGOS,
// EDCAMINHOPGDUMP (the pg_dump program), EDREPOSITORIOBKP (the backup folder), EDREPOSITORIOBKP2
// (the second folder, used when not blank) and CKBACKUPINCLUIRCONF (CONF/ goes into the archive;
// off when absent).
#include <Modal.h>

#include <QDate>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>
#include <optional>

namespace plat {
class Conexao;
}

class QLabel;

// Makes one backup now on the connection's database. With exibe_alertas every outcome is told in a
// message box; without, nothing is. True when every step succeeded.
bool ExecutaBackup(plat::Conexao& conexao, bool exibe_alertas);

// The start's check: with CKBACKUPAUTOMATICO on and pg_dump in place, a backup when one is due,
// then the pruning of the older archives and logs when it is asked for.
void BackupAutomatico(plat::Conexao& conexao);

// ---- The parts the check is made of ----

// The date and time that characters 5 to 20 of an archive or log name carry ("dd_MM_yyyy_hh_mm");
// nothing for a name that carries none there.
std::optional<QDateTime> DataHoraArquivoBackup(const QString& nome);

struct TPlanoBackupAutomatico {
    bool devido = false;
    // Archives and logs to delete after the backup, oldest first.
    QStringList excluir;
};
// What the check does with a backup folder holding these file names (nothing when the folder does
// not exist) on the day given.
TPlanoBackupAutomatico PlanejarBackupAutomatico(const std::optional<QStringList>& arquivos, const QDate& hoje,
                                               bool excluirAntigos);

// The "7za" that packs: 7za/7za under the program folder, else the one on the PATH; empty when
// there is none.
QString CaminhoCompactador();

// Runs an outside program with an argument vector (no shell), extra variables in its environment
// only, its error output into a file when one is named, the files it creates its owner's alone
// (umask 077), while the window keeps painting. The exit
// code; -1 when it could not be started or did not exit normally.
int ExecutarPrograma(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& extras = {},
                     const QString& pastaTrabalho = {}, const QString& arquivoErros = {});

// The modal dialog shown while the backup runs: it runs its task once shown and closes when the
// task ends, so the main window keeps being painted meanwhile.
class TfrmProgressoBackup : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmProgressoBackup(QWidget* parent = nullptr);

    std::function<void()> tarefa;
    QLabel* lbMensagem;

    void FormShow() override;
    // Runs the task and closes; the dialog's result.
    int Executar();

private:
    bool m_executada = false;
};
