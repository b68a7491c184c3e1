#pragma once
// The monthly dispatch of the fiscal XML files: where each document type keeps its folders, what
// the summaries and archives are called, and the packing of a folder with 7za.
#include <QString>
#include <QStringList>

struct TArquivosEnvioFiscal {
    QString pastaVenda;        // S
    QString pastaCancelamento; // C
    QString pastaCorrecao;     // R (NF-e only), else empty
    QString pdfEmitidos;
    QString pdfCancelados;
    QString zipVenda;
    QString zipCancelamento;
    QString zipCorrecao;       // NF-e only
    int relatorioEmitidos = 0;
    int relatorioCancelados = 0;
};

// "SAT", "NFCE", "NFE", "MFE".
const QStringList& TiposFiscaisEnvio();

// The folders and files of a type for a month, under the program folder `pasta` (with its separator).
TArquivosEnvioFiscal ArquivosEnvioFiscal(const QString& pasta, const QString& tipo, int ano, int mes);

// "Arquivos de Cupom Fiscal %s %.2d/%s - %s".
QString AssuntoEnvioFiscal(const QString& tipo, int mes, const QString& ano, const QString& empresa);

// Packs the XML files of `pasta` into `arquivo` (inside it) with the packer, run with an argument
// vector in that folder: "a -tzip -mx7 <arquivo> *.xml", the wildcard matched by 7za. The packer's
// exit code (0 when it packed); an archive left without entries is deleted.
int CompactarPasta(const QString& compactador, const QString& pasta, const QString& arquivo);

// Whether the folder exists and holds at least one entry.
bool PastaComConteudo(const QString& pasta);
