/*
 * Composes the folder, file and subject names for one month of fiscal XML files, and runs the
 * packer over a folder. ArquivosEnvioFiscal builds its names from the type, year and month without
 * touching the disk, so the folders it names need not exist. Its folder and archive names are what
 * CompactarPasta takes, and PastaComConteudo tells whether a folder has anything in it. Nothing is
 * kept between calls except the fixed list of types.
 */
#include "EnvioArquivosFiscais.h"

#include "Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Pads the month to two digits, so 3 gives "03" and 12 stays "12".
QString mm(int mes) { return QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')); }

// A ZIP archive without entries is its end record alone, 22 bytes.
constexpr qint64 kZipVazio = 22;

}  // namespace

const QStringList& TiposFiscaisEnvio()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QStringList l{QStringLiteral("SAT"), QStringLiteral("NFCE"), QStringLiteral("NFE"), QStringLiteral("MFE")};
    return l;
}

TArquivosEnvioFiscal ArquivosEnvioFiscal(const QString& pasta, const QString& tipo, int ano, int mes)
{
    TArquivosEnvioFiscal a;
    const QString p = pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
    // For March 2024 anoMes is "202403", anoBarraMes is "2024/03" (a folder within a folder) and
    // sufixo is "_03_2024".
    const QString anoMes = QString::number(ano) + mm(mes);
    const QString anoBarraMes = QString::number(ano) + QLatin1Char('/') + mm(mes);
    const QString sufixo = QStringLiteral("_%1_%2").arg(mm(mes)).arg(ano);
    if (tipo == QLatin1String("SAT")) {
        a.pastaVenda = p + QStringLiteral("CFeVenda/") + anoBarraMes + QLatin1Char('/');
        a.pastaCancelamento = p + QStringLiteral("CFeCanc/") + anoBarraMes + QLatin1Char('/');
        a.relatorioEmitidos = 6;
        a.relatorioCancelados = 7;
    } else if (tipo == QLatin1String("NFCE")) {
        a.pastaVenda = p + QStringLiteral("NFCe/NFCeVenda/") + anoMes + QLatin1Char('/');
        a.pastaCancelamento = p + QStringLiteral("NFCe/NFCeCancelamento/") + anoMes + QLatin1Char('/');
        a.relatorioEmitidos = 8;
        a.relatorioCancelados = 9;
    } else if (tipo == QLatin1String("NFE")) {
        a.pastaVenda = p + QStringLiteral("NFe/NFeVenda/") + anoMes + QLatin1Char('/');
        a.pastaCancelamento = p + QStringLiteral("NFe/NFeCancelamento/") + anoMes + QLatin1Char('/');
        a.pastaCorrecao = p + QStringLiteral("NFe/NFeCorrecao/") + anoMes + QLatin1Char('/');
        a.relatorioEmitidos = 15;
        a.relatorioCancelados = 16;
    } else {
        // Any type other than the three tested above lands here, not just "MFE"; no error is
        // raised for an unknown one.
        a.pastaVenda = p + QStringLiteral("MFE/MFEVenda/") + anoBarraMes + QLatin1Char('/');
        a.pastaCancelamento = p + QStringLiteral("MFE/MFECancelamento/") + anoBarraMes + QLatin1Char('/');
        a.relatorioEmitidos = 23;
        a.relatorioCancelados = 24;
    }
    if (tipo == QLatin1String("NFE")) {
        a.pdfEmitidos = a.pastaVenda + QStringLiteral("NFeVenda") + sufixo + QStringLiteral(".pdf");
        a.pdfCancelados = a.pastaVenda + QStringLiteral("NFeCancelamento") + sufixo + QStringLiteral(".pdf");
        a.zipCorrecao = a.pastaCorrecao + QStringLiteral("Correcao") + sufixo + QStringLiteral(".zip");
    } else {
        a.pdfEmitidos = a.pastaVenda + QStringLiteral("Enviados") + sufixo + QStringLiteral(".pdf");
        a.pdfCancelados = a.pastaCancelamento + QStringLiteral("Cancelados") + sufixo + QStringLiteral(".pdf");
    }
    a.zipVenda = a.pastaVenda + QStringLiteral("Enviados") + sufixo + QStringLiteral(".zip");
    a.zipCancelamento = a.pastaCancelamento + QStringLiteral("Cancelados") + sufixo + QStringLiteral(".zip");
    return a;
}

QString AssuntoEnvioFiscal(const QString& tipo, int mes, const QString& ano, const QString& empresa)
{
    return QStringLiteral("Arquivos de Cupom Fiscal %1 %2/%3 - %4").arg(tipo, mm(mes), ano, empresa);
}

int CompactarPasta(const QString& compactador, const QString& pasta, const QString& arquivo)
{
    // The packer's code is returned even when the archive is deleted below, so 0 does not by
    // itself mean that an archive exists.
    const int codigo = ExecutarPrograma(compactador,
                                        {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mx7"), arquivo,
                                         QStringLiteral("*.xml")},
                                        {}, pasta);
    const QFileInfo zip(arquivo);
    if (zip.exists() && zip.size() <= kZipVazio)
        QFile::remove(arquivo);
    return codigo;
}

bool PastaComConteudo(const QString& pasta)
{
    const QDir d(pasta);
    // Hidden and system entries and subfolders count as content; "." and ".." do not.
    return d.exists() && !d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}
