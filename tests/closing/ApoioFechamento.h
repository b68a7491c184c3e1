#pragma once
// What the closing tests share: the register open on this terminal, and the graphic route's print
// jobs read back from the PDFs they render.
#include "Utilitarios.h"

#include <Relatorio.h>
#include <RelatorioPdf.h>
#include <Sql.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QList>
#include <QProcess>
#include <QString>
#include <functional>

namespace testsupport {

// The closing finds its register by the computer's name: company 1's register 1, open by user 1.
inline void abrirCaixaNesteTerminal(plat::Conexao& conexao)
{
    plat::Consulta q(&conexao);
    q.definirSQL(QStringLiteral("insert into caixa (id_empresa, id_caixa, id_situacao, terminal, id_usuario) "
                                "values (1, 1, 4, :terminal, 1)"));
    q.parametro(QStringLiteral("terminal"), NomeComputador());
    q.executar();
}

inline QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"),
                                                   arquivo, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One print job of the graphic route, with the queue and copies asked for.
struct TrabalhoRelatorio {
    QString impressora;
    int copias = 0;
    QString texto;
};

// A report printer for the screens' aoImprimirRelatorio: each job becomes a PDF in `pasta` and is
// kept as its text.
inline std::function<void(const plat::TRelatorio&, const QString&, int)> capturarEmPdf(QList<TrabalhoRelatorio>& trabalhos,
                                                                                      const QString& pasta)
{
    return [&trabalhos, pasta](const plat::TRelatorio& r, const QString& impressora, int copias) {
        const QString arquivo = QDir(pasta).filePath(QStringLiteral("job%1.pdf").arg(trabalhos.size()));
        plat::SalvarRelatorioPdf(r, arquivo);
        trabalhos.append({impressora, copias, textoPdf(arquivo)});
    };
}

}  // namespace testsupport
