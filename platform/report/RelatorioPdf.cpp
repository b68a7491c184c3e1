#include "RelatorioPdf.h"

#include "Relatorio.h"

#include <Abortar.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QPdfWriter>
#include <QSaveFile>

namespace plat {

namespace {

void escreverPdf(const TRelatorio& r, QIODevice* destino)
{
    QPdfWriter pdf(destino);
    pdf.setResolution(600);
    pdf.setTitle(r.nome);
    pdf.setCreator(r.criador.isEmpty() ? QCoreApplication::applicationName() : r.criador);
    DesenharRelatorio(r, pdf);
}

}  // namespace

QByteArray RelatorioParaPdf(const TRelatorio& r)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    escreverPdf(r, &buffer);
    buffer.close();
    return bytes;
}

void SalvarRelatorioPdf(const TRelatorio& r, const QString& arquivo)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    escreverPdf(r, &f);
    if (!f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
}

}  // namespace plat
